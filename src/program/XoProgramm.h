// The main block and the sequence of one run.
#pragma once

#include "system/XoLaufdaten.h"

class TDateiSystem;
enum class TPruefErgebnis;

// The process's exit code, one outcome each. A failure outweighs a stop by
// Esc: a run with a failed rename that was then stopped ends with Fehler.
enum class TExitCode : int {
  Ok = 0,         // done as asked (also when nothing matched), or the help
  Fehler = 1,     // something failed: a rename or undo line, a file, a folder
  Aufruf = 2,     // the command line was wrong
  Abbruch = 3,    // Esc stopped the run
};

// The exit code of a check that ended without a run, and of a run.
TExitCode ExitCodeVon(TPruefErgebnis ergebnis);
TExitCode ExitCodeVon(const TZaehler& zaehler);

// Prints the banner; the settings a run starts from (the default list and
// log file, GetVorgaben).
TEinstellungen InitProgramm();
void RestoreFehlermodus();
// One run with checked settings, in fs; its counts.
TZaehler RunUmbenennung(TDateiSystem& fs, const TEinstellungen& einstellungen);
// The main block: error mode, InitProgramm, CheckParameter, RunUmbenennung,
// and the report of an error that escapes them, with the systems in force;
// "--help" and "--version" (natively "-h" too) as the only argument.
// Returns the exit code (TExitCode).
int Hauptblock();
