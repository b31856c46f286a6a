// Not built yet.
#include "XoUndo.h"
void UndoUmbenennung() {}
