// The paged help screen.
#pragma once

#include <string_view>

void ShowHilfe(bool beep);
