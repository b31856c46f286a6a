// Loading and checking a list file of any bytes.
#include "XoFuzzHilfen.h"
#include "replace/XoListendatei.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  TFuzzSystem system;
  system.Datei.assign(reinterpret_cast<const char*>(daten), groesse);
  TStringList liste;
  bool ok = LoadListendatei(system, u"Z:\\liste.dat", liste);
  // A valid list holds complete pairs.
  if (ok && (liste.empty() || liste.size() % 2 != 0)) __builtin_trap();
  return 0;
}
