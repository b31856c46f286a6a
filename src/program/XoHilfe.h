// The paged help screen.
#pragma once

#include <cstdint>
#include <string_view>

// Shows the help; beep: one message beep before the first line.
void ShowHilfe(bool beep);
// Writes one block of the help (lines joined by CR LF), pausing first when
// the window would be full; zeilen counts the lines of the current page.
void WriteHilfeZeile(std::u16string_view block, int32_t& zeilen);
