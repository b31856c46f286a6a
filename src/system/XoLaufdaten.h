// The values of one run: its settings, fixed once the command line is
// checked, and its counts, which only grow. The run owns both and hands them
// to whoever reads or counts.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t BereichDateien = 1;
inline constexpr int32_t BereichOrdner = 2;

struct TEinstellungen {
  std::u16string Indatei;      // expanded input path with wildcards
  int32_t Bereich = 0;         // 1 = files, 2 = folders, 3 = both
  bool GrossKlein = false;     // /G: letter case counts
  bool Ruecksetzen = false;    // /R: undo mode
  bool Unterordner = false;    // /V: subfolders too
  bool Testlauf = false;       // /T: show what the run would rename, rename nothing
  std::u16string Logdatei;
  std::u16string Listendatei;
};

struct TZaehler {
  int32_t AnzahlDateien = 0;
  int32_t AnzahlOrdner = 0;
  bool Abbruch = false;         // the user stopped the walk with Esc
  int32_t Fehlgeschlagen = 0;   // entries or log lines that could not be renamed
  uint32_t LetzterFehler = 0;   // the Win32 code of the last move that failed
};
