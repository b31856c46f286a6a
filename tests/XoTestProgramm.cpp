#include "XoTestProgramm.h"

#include "system/XoHilfen.h"

std::u16string TProgrammSystem::GetProgrammPfad() {
  return ProgrammPfad.empty() ? TTestKonsole::GetProgrammPfad() : ProgrammPfad;
}

int64_t TProgrammSystem::GetLaufwerkGroesse(std::u16string_view wurzel) {
  for (const auto& tot : ToteLaufwerke)
    if (SameTextAscii(tot, wurzel)) return -1;
  return TTestKonsole::GetLaufwerkGroesse(wurzel);
}

void TProgrammSystem::SetArgumente(std::vector<std::u16string> liste) {
  Argumente = {};
  Argumente.Liste = std::move(liste);
}

void TProgrammSystem::SetKommandozeile(std::u16string zeile) {
  Argumente = {};
  Argumente.IstZeile = true;
  Argumente.Zeile = std::move(zeile);
}
