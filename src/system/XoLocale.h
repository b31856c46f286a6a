// The process's default date names, adjusted toward Austrian usage at start.
#pragma once

#include "platform/XoPlatform.h"

// The runtime's default date names (filled from the user's locale).
extern TDatumsNamen FormatNamen;

void InitDatumsNamen();          // fill FormatNamen from the platform
void AdjustTagNamen();           // short day names lose a trailing "."
void AdjustMonatsNamen();        // Jän, Mär, Jänner
