// Not built yet.
#include "XoMuster.h"
bool PasstZuMuster(std::u16string_view, std::u16string_view) { return false; }
