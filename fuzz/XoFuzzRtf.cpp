// The rich-text reader on any bytes, and the text loader's way with a file
// that begins like rich text (read as plain 8-bit text when it is none).
#include "XoFuzzHilfen.h"
#include "replace/XoRtf.h"
#include "replace/XoTextDatei.h"

namespace {

// Loaded text: nothing after a U+0000, every line ending in CR LF.
bool IstGeladenerText(std::u16string_view text) {
  if (text.find(u'\0') != std::u16string_view::npos) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) return false;
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
  }
  return text.empty() || text.ends_with(u"\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  TFuzzSystem system;
  std::string_view bytes(reinterpret_cast<const char*>(daten), groesse);
  std::u16string text;
  if (ConvertRtfText(bytes, text) && !bytes.starts_with("{\\rtf")) __builtin_trap();
  if (!IstGeladenerText(DecodeTextDatei(bytes, GetDateiTypVon(bytes)))) __builtin_trap();
  return 0;
}
