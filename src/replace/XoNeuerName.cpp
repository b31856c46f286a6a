// Not built yet.
#include "XoNeuerName.h"
void MakeNeuerName(std::u16string_view, std::u16string_view) {}
