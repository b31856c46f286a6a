// The main block and the sequence of one run.
#pragma once

#include "system/XoLaufdaten.h"

class TDateiSystem;

// Prints the banner; the settings a run starts from (the list and log file
// beside the program).
TEinstellungen InitProgramm();
void RestoreFehlermodus();
// One run with checked settings, in fs; its counts.
TZaehler RunUmbenennung(TDateiSystem& fs, const TEinstellungen& einstellungen);
// The main block: error mode, InitProgramm, CheckParameter, RunUmbenennung,
// and the report of an error that escapes them, with the systems in force.
// Returns the exit code (0).
int Hauptblock();
