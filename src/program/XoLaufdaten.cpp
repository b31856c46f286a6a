/*
 * Defines the variables of the run state with their start values; ResetLaufdaten restores the
 * settings, counters and texts.
 */
#include "program/XoLaufdaten.h"

std::u16string Indatei;
int32_t Bereich = 0;
bool GrossKlein = false;
bool Ruecksetzen = false;
bool Unterordner = false;
std::u16string Logdatei;
std::u16string Listendatei;
int32_t AnzahlDateien = 0;
int32_t AnzahlOrdner = 0;
bool Abbruch = false;
std::u16string AlterName;
std::u16string NeuerName;
TStringList* ErsetzListe = nullptr;
uint32_t AlterFehlermodus = 0;

void ResetLaufdaten() {
  Indatei.clear();
  // 0 is neither files, folders nor both, so Bereich must be set again before use.
  Bereich = 0;
  GrossKlein = Ruecksetzen = Unterordner = Abbruch = false;
  Logdatei.clear();
  Listendatei.clear();
  AnzahlDateien = AnzahlOrdner = 0;
  AlterName.clear();
  NeuerName.clear();
}
