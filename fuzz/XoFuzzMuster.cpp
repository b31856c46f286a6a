// The pattern matcher on any pattern and name: the first byte says where the
// pattern ends.
#include "XoFuzzHilfen.h"
#include "rename/XoMuster.h"
#include "system/XoHilfen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  if (groesse < 1) return 0;
  std::u16string text = FuzzText(daten + 1, groesse - 1);
  size_t teil = text.empty() ? 0 : daten[0] % (text.size() + 1);
  try {
    PasstZuMuster(text.substr(teil), text.substr(0, teil));
  } catch (const EFehler&) {
    // an invalid pattern is an answer, not a fault
  }
  return 0;
}
