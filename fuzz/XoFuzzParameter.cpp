// The command-line splitter, all three stages, on any command line.
#include "XoFuzzHilfen.h"
#include "parameter/XoParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  TFuzzSystem system;
  system.Argumente.IsZeile = true;
  system.Argumente.Zeile = FuzzText(daten, groesse);
  TCharSet zeichen;
  zeichen.set(u'/');
  TParamClass param({}, zeichen, true);
  // Both lists count from 1. Each parameter must keep its slash and have no blank or control
  // character at either end.
  for (int i = 1; i <= param.ParameterCount(); ++i) {
    std::u16string p = param.GetParameter(i);
    if (p.empty() || p[0] != u'/' || p.front() <= u' ' || p.back() <= u' ') __builtin_trap();
  }
  for (int i = 1; i <= param.DateienCount(); ++i) {
    std::u16string d = param.GetDateien(i);
    if (d.empty() || d.find(u'/') != std::u16string::npos || d.find(u'|') != std::u16string::npos) __builtin_trap();
  }
  // An index just outside the list, 0 for the files or one past the last parameter, must give an
  // empty text instead of failing.
  if (!param.GetDateien(0).empty() || !param.GetParameter(param.ParameterCount() + 1).empty()) __builtin_trap();
  return 0;
}
