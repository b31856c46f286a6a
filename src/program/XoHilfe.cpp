// Not built yet.
#include "XoHilfe.h"
void ShowHilfe(bool) {}
