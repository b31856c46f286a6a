// The main block and the sequence of one run.
#pragma once

#include <string>

void InitProgramm();
void RestoreFehlermodus();
void RunUmbenennung();
// The main block: error mode, InitProgramm, CheckParameter, RunUmbenennung,
// and the report of an error that escapes them. Returns the exit code (0).
int Hauptblock();
