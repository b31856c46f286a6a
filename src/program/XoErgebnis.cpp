// Not built yet.
#include "XoErgebnis.h"
void ShowEinstellungen() {}
void ShowErgebnis() {}
std::u16string GroupTausender(int32_t) { return {}; }
