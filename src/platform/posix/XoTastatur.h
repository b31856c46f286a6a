// Turns the bytes that a terminal sends for key presses into the console
// input events of the Windows view. A pure function, so that every byte
// sequence can be tested without a terminal.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/XoPlatform.h"

// Reads the key at the front of puffer and appends its event(s): one key-down
// event per key, two for a character beyond the BMP (one per surrogate half).
// Returns the number of bytes used; 0 when the bytes could still be the start
// of a longer sequence and more may come. With vollstaendig set (no further
// byte arrived in time) every nonempty front is used up: a lone ESC is the
// Esc key, a cut-off sequence a key without a character.
size_t LiesTaste(std::string_view puffer, bool vollstaendig, std::vector<TEingabeEreignis>& ereignisse);
