// Turns the command line into the settings of a run.
#pragma once

#include "system/XoLaufdaten.h"

class TDateiSystem;

// What the check found; every outcome but Laufen has been reported.
enum class TPruefErgebnis {
  Laufen,        // the settings are complete and checked: run now
  Hilfe,         // /? or /H: the help was shown
  Aufruffehler,  // a wrong switch or file argument: help and message shown
  Fehlt,         // a file, drive or folder that is not there: message shown
};

struct TPruefung {
  TPruefErgebnis Ergebnis;
  // The settings as far as the check got: complete with Laufen.
  TEinstellungen Einstellungen;
};

// Reads the command line over vorgaben (the defaults of the list and log
// file) and checks what it names in fs.
TPruefung CheckParameter(TDateiSystem& fs, TEinstellungen vorgaben);
