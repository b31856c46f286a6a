// The undo run: renames back what the last rename run renamed, from the last
// line of the log to the first.
#pragma once

#include <string_view>

void UndoUmbenennung();

// The two paths of one log line into NeuerName (field 1) and AlterName
// (field 2), as the undo run takes them.
void TeileUndoZeile(std::u16string_view zeile);
