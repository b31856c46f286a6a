// The fields that /R takes from any log line, once with the new path found
// on disk and once without.
#include "XoFuzzHilfen.h"
#include "program/XoLaufdaten.h"
#include "rename/XoUndo.h"

namespace {
class TUndoSystem : public TFuzzSystem {
 public:
  int64_t GetAttribute(std::u16string_view, bool, uint32_t* f) override {
    if (f) *f = Da ? 0 : WinFehler::FileNotFound;
    return Da ? int64_t{faNormal} : -1;
  }
  bool Da = false;
};

bool OhneTrenner(const std::u16string& feld) { return feld.find_first_of(u"\t|") == std::u16string::npos; }

// By the field rule: no TAB or "|", trimmed.
bool NachFeldregel() {
  for (const auto* feld : {&NeuerName, &AlterName}) {
    if (!OhneTrenner(*feld)) return false;
    if (!feld->empty() && (feld->front() <= u' ' || feld->back() <= u' ')) return false;
  }
  return true;
}

// Exactly at the line's one TAB.
bool Genau(const std::u16string& zeile) {
  return OhneTrenner(NeuerName) && OhneTrenner(AlterName) && zeile == NeuerName + u'\t' + AlterName;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  TUndoSystem system;
  std::u16string zeile = FuzzText(daten, groesse);
  TeileUndoZeile(zeile);
  if (!NachFeldregel()) __builtin_trap();
  system.Da = true;
  TeileUndoZeile(zeile);
  if (!NachFeldregel() && !Genau(zeile)) __builtin_trap();
  return 0;
}
