// Not built yet.
#include "XoListendatei.h"
bool LoadListendatei() { return false; }
bool CheckListendatei() { return false; }
