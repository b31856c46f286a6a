// The undo run: renames back what the last rename run renamed, from the last
// line of the log to the first.
#pragma once

#include <string_view>

#include "rename/XoLogdatei.h"
#include "rename/XoUndoOrdner.h"
#include "system/XoLaufdaten.h"

class TDateiSystem;

// Moves every entry of the log at logdatei from its new path back to its
// old one, counting in zaehler. testlauf: each line taken back is shown,
// and a line that cannot be is reported without a key wait and not counted
// as a failure (fs is then a preview's view). hash: for tests, see
// TUndoOrdner.
void UndoUmbenennung(TDateiSystem& fs, std::u16string_view logdatei, TZaehler& zaehler, bool testlauf = false,
                     TUndoOrdner::THash hash = nullptr);

// The two paths of one log line as the undo takes them, into p.
void TeileUndoZeile(TDateiSystem& fs, std::u16string_view zeile, TLogPfade& p);
