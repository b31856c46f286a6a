// The fields that /R takes from any log line, once with the new path found
// on disk and once without.
#include "XoFuzzHilfen.h"
#include "rename/XoUndo.h"

namespace {
class TUndoSystem : public TFuzzSystem {
 public:
  TOder<uint32_t> GetAttribute(std::u16string_view, bool) override {
    if (!Da) return Fehlschlag(WinFehler::FileNotFound);
    return faNormal;
  }
  bool Da = false;
};

bool OhneTrenner(const std::u16string& feld) { return feld.find_first_of(u"\t|") == std::u16string::npos; }

// By the field rule: no TAB or "|", trimmed.
bool NachFeldregel(const TLogPfade& p) {
  for (const auto* feld : {&p.Alt, &p.Neu}) {
    if (!OhneTrenner(*feld)) return false;
    if (!feld->empty() && (feld->front() <= u' ' || feld->back() <= u' ')) return false;
  }
  return true;
}

// Exactly at the line's one TAB.
bool Genau(const std::u16string& zeile, const TLogPfade& p) {
  return OhneTrenner(p.Alt) && OhneTrenner(p.Neu) && zeile == p.Alt + u'\t' + p.Neu;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  TUndoSystem system;
  std::u16string zeile = FuzzText(daten, groesse);
  static TLogPfade p;  // kept from input to input, as the undo keeps it from line to line
  TeileUndoZeile(system, zeile, p);
  if (!NachFeldregel(p)) __builtin_trap();
  system.Da = true;
  TeileUndoZeile(system, zeile, p);
  if (!NachFeldregel(p) && !Genau(zeile, p)) __builtin_trap();
  return 0;
}
