// The field rule of a log line on any text.
#include "XoFuzzHilfen.h"
#include "rename/XoLogdatei.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  std::u16string zeile = FuzzText(daten, groesse);
  std::u16string alt = GetLogFeld(zeile, 1);
  std::u16string neu = GetLogFeld(zeile, 2);
  for (const auto* feld : {&alt, &neu}) {
    if (feld->find_first_of(u"\t|") != std::u16string::npos) __builtin_trap();
    if (!feld->empty() && (feld->front() <= u' ' || feld->back() <= u' ')) __builtin_trap();
  }
  return 0;
}
