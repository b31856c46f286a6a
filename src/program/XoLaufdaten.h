// The run state: the program-wide settings, counters and work texts of the
// one run a process makes.
#pragma once

#include <cstdint>
#include <string>

#include "system/XoHilfen.h"

inline constexpr int32_t BereichDateien = 1;
inline constexpr int32_t BereichOrdner = 2;

extern std::u16string Indatei;      // expanded input path with wildcards
extern int32_t Bereich;             // 1 = files, 2 = folders, 3 = both
extern bool GrossKlein;             // /G: letter case counts
extern bool Ruecksetzen;            // /R: undo mode
extern bool Unterordner;            // /V: subfolders too
extern std::u16string Logdatei;
extern std::u16string Listendatei;
extern int32_t AnzahlDateien;
extern int32_t AnzahlOrdner;
extern bool Abbruch;                // the user stopped the walk with Esc
extern std::u16string AlterName;
extern std::u16string NeuerName;
extern TStringList* ErsetzListe;    // search at even, replacement at odd index
extern uint32_t AlterFehlermodus;

// Puts the settings, counters and work texts back to their start values.
// The two lists belong to RunUmbenennung and the old error mode to the
// main block: they stay as they are.
void ResetLaufdaten();
