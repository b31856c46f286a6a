// The undo run: renames back what the last rename run renamed, from the last
// line of the log to the first.
#pragma once

void UndoUmbenennung();
