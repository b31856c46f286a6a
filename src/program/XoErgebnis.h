// The settings echo before a run and the summary after it.
#pragma once

#include "system/XoLaufdaten.h"

void ShowEinstellungen(const TEinstellungen& einstellungen);
void ShowErgebnis(const TEinstellungen& einstellungen, const TZaehler& zaehler);
