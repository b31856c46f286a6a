// Not built yet.
#include "XoParameter.h"
TParamClass::TParamClass(TStringDynArray, TCharSet, bool) {}
TParamClass::~TParamClass() {}
std::u16string TParamClass::GetDateien(int) const { return {}; }
std::u16string TParamClass::GetParameter(int) const { return {}; }
