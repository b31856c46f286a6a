// The undo run: renames back what the last rename run renamed, from the last
// line of the log to the first.
#pragma once

#include <string_view>

#include "rename/XoLogdatei.h"
#include "system/XoLaufdaten.h"

class TDateiSystem;

// Moves every entry of the log at logdatei from its new path back to its
// old one, counting in zaehler.
void UndoUmbenennung(TDateiSystem& fs, std::u16string_view logdatei, TZaehler& zaehler);

// The two paths of one log line as the undo takes them.
TLogPfade TeileUndoZeile(TDateiSystem& fs, std::u16string_view zeile);
