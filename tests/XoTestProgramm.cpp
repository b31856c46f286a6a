#include "XoTestProgramm.h"

#include "system/XoHilfen.h"

TProgrammSystem::TProgrammSystem() : TProzessWeiterleitung(PlatformSystem()), TDateiWeiterleitung(PlatformSystem()) {
  SetProzessSystem(this);
  SetDateiSystem(this);
}

TProgrammSystem::~TProgrammSystem() {
  SetProzessSystem(nullptr);
  SetDateiSystem(nullptr);
}

std::u16string TProgrammSystem::GetProgrammPfad() {
  return ProgrammPfad.empty() ? ProzessZiel.GetProgrammPfad() : ProgrammPfad;
}

int64_t TProgrammSystem::GetLaufwerkGroesse(std::u16string_view wurzel) {
  for (const auto& tot : ToteLaufwerke)
    if (SameTextAscii(tot, wurzel)) return -1;
  return DateiZiel.GetLaufwerkGroesse(wurzel);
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
