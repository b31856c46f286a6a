// The settings echo before a run and the summary after it.
#pragma once

#include <cstdint>
#include <string>

void ShowEinstellungen();
void ShowErgebnis();
// 1234567 gives "1.234.567".
std::u16string GroupTausender(int32_t zahl);
