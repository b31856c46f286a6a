/*
 * Lets a test choose the program's path, arguments and unready drives, and leaves other process
 * and file calls to the platform through the forwarding bases.
 */
#include "XoTestProgramm.h"

#include "system/XoHilfen.h"

TProgrammSystem::TProgrammSystem() : TProzessWeiterleitung(PlatformProzess()), TDateiWeiterleitung(PlatformDatei()) {}

std::u16string TProgrammSystem::GetProgrammPfad() {
  return ProgrammPfad.empty() ? ProzessZiel.GetProgrammPfad() : ProgrammPfad;
}

TOder<int64_t> TProgrammSystem::GetLaufwerkGroesse(std::u16string_view wurzel) {
  for (const auto& tot : ToteLaufwerke)
    if (SameTextAscii(tot, wurzel)) return Fehlschlag(WinFehler::NotReady);
  return DateiZiel.GetLaufwerkGroesse(wurzel);
}

void TProgrammSystem::SetArgumente(std::vector<std::u16string> liste) {
  // Starting afresh drops what either setter left before, so list and command line do not mix.
  Argumente = {};
  Argumente.Liste = std::move(liste);
}

void TProgrammSystem::SetKommandozeile(std::u16string zeile) {
  Argumente = {};
  Argumente.IsZeile = true;
  Argumente.Zeile = std::move(zeile);
}
