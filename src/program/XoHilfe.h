// The paged help screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "system/XoLaufdaten.h"

// Shows the help, naming the log and list files of einstellungen as the
// defaults; beep: one message beep before the first line.
void ShowHilfe(bool beep, const TEinstellungen& einstellungen);
// Writes one block of the help (lines joined by CR LF), pausing first when
// the window would be full; zeilen counts the lines of the current page.
void WriteHilfeZeile(std::u16string_view block, int32_t& zeilen);
