// Not built yet.
#include "XoLogdatei.h"
void SaveLogdatei() {}
std::u16string GetLogFeld(std::u16string_view, int) { return {}; }
