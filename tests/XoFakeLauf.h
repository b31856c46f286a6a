// One rename run in the fake: a recorded console with scripted keys, the
// fake process and file system, and a fault wrapper over file system and
// console (without faults until a test sets some), which is the file system
// the run is handed; the run's settings (Bereich 3, the program in the folder C:\Bin
// with its list and log file beside it), its counts, its pairs and its log.
#pragma once

#include <optional>

#include "XoFakeSystem.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"
#include "replace/XoNeuerName.h"
#include "system/XoLaufdaten.h"

class TFakeLauf {
 public:
  TFakeLauf();
  // Appends a search/replacement pair.
  void Paar(std::u16string_view suche, std::u16string_view ersatz);

  // The run as the rename step and the walk take it, with the settings and
  // pairs as they are now; its log is made at the first call.
  TRenameLauf& Lauf();
  // The run's log on Logdatei, made at the first call (after a test has
  // set Logdatei).
  TRenameLog& Protokoll();
  // The lines that the run has put on record so far, read from the fake
  // file system: none while the previous log stands.
  TStringList LogZeilen();
  // Ends the run's log as the run's end does; the next Protokoll() is a new run's.
  void LogSchliessen() { FProtokoll.reset(); }

  TTestKonsole Konsole;
  TFakeProzess Prozess;
  TFakeSystem Fs;
  TStoerung Stoerung{Fs, Konsole};
  TEinstellungen Einstellungen;
  TZaehler Zaehler;
  TStringList Ersetz;

 private:
  std::optional<TNamensBauer> FBauer;
  std::optional<TRenameLog> FProtokoll;
  std::optional<TRenameLauf> FLauf;
};
