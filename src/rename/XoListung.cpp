/*
 * Packs the entry names of a folder as NUL-terminated UTF-8 into growing blocks; Neu notes a
 * 32-bit place for each, from which Name decodes it again.
 */
#include "rename/XoListung.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/XoUnicode.h"

namespace {
constexpr size_t ErsterBlock = 4096;
}

void TListung::Neu(const TVerzeichnisEintrag& e) {
  FPuffer.clear();
  HaengeUtf8UmkehrbarAn(FPuffer, e.Name);
  FPuffer += '\0';
  if (FBloecke.empty() || FFrei < FPuffer.size()) {
    // A name has at most a few hundred bytes; a block holds 1 << OrtBits.
    FGroesse = FBloecke.empty() ? ErsterBlock : std::min(FGroesse * 2, size_t(1) << OrtBits);
    // A name longer than the planned block gets a block of exactly its size.
    FGroesse = std::max(FGroesse, FPuffer.size());
    FBloecke.push_back(std::make_unique<char[]>(FGroesse));
    FFrei = FGroesse;
  }
  const size_t platz = FGroesse - FFrei;
  std::memcpy(FBloecke.back().get() + platz, FPuffer.data(), FPuffer.size());
  FFrei -= FPuffer.size();
  // The first name in the second block gets 1 << 20 | 0 = 1048576.
  const auto ort = static_cast<uint32_t>((FBloecke.size() - 1) << OrtBits | platz);
  FEintraege.push_back({ort, e.Attribute});
}

void TListung::Name(size_t i, std::u16string& name) const {
  const uint32_t ort = FEintraege[i].Ort;
  const char* anfang = FBloecke[ort >> OrtBits].get() + (ort & ((1u << OrtBits) - 1));
  // The view ends at the NUL that Neu appended, so no length is stored.
  Utf8UmkehrbarZuU16(std::string_view(anfang), name);
}

void TListung::Leeren() {
  FBloecke.clear();
  FEintraege.clear();
  FFrei = FGroesse = 0;
}
