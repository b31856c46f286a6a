// Not built yet.
#include "XoRename.h"
void RenameEintrag(std::u16string_view, std::u16string_view, bool) {}
