// The name pattern language of Indatei.
#pragma once

#include <string_view>

// Raises EFehler when the pattern is invalid.
bool PasstZuMuster(std::u16string_view name, std::u16string_view muster);
