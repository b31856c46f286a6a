// Not built yet.
#include "XoCheckParameter.h"
bool CheckParameter() { return false; }
