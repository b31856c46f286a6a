// Renames back what the last rename run renamed.
#pragma once

void UndoUmbenennung();
