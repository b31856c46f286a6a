/*
 * Converts whole texts by looping over the header's one-character steps, each of which tells how
 * far to move on. The strict pair puts U+FFFD for what is invalid; the reversible pair keeps lone
 * surrogate halves, and its reader relies on being given whole sequences from its writer.
 */
#include "platform/XoUnicode.h"

#include <bit>

bool IsUtf8Abgeschnitten(std::string_view text, size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  // C0, C1 and F5 to FF can start no valid sequence, so they count as length 1 like ASCII and
  // continuation bytes: nothing more is awaited.
  const size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 1;
  // With E2 82 at the end, n is 3 and 2 bytes remain, so the loop checks 82 and the answer is
  // true.
  if (n == 1 || text.size() - i >= n) return false;
  for (size_t k = i + 1; k < text.size(); ++k)
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return false;
  return true;
}

std::u16string Utf8ToU16(std::string_view text) {
  std::u16string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t n = LiesUtf8(text, i, c);
    HaengeUtf16An(s, n ? c : U'\uFFFD');
    i += n ? n : 1;
  }
  return s;
}

std::string U16ToUtf8(std::u16string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    i += LiesUtf16(text, i, c);
    // LiesUtf16 has already joined proper pairs, so a surrogate seen here is a lone half.
    HaengeUtf8An(s, IsSurrogat(c) ? U'\uFFFD' : c);
  }
  return s;
}

std::string EncodeUtf16LE(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  char* aus = bytes.data();
  for (char16_t c : text) aus = SchreibeUtf16LE(aus, c);
  return bytes;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (std::endian::native == (bigEndian ? std::endian::big : std::endian::little)) {
    std::memcpy(text.data(), bytes.data(), 2 * text.size());  // the units as they lie in memory
    return text;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    auto erstes = static_cast<unsigned char>(bytes[2 * i]);
    auto zweites = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = bigEndian ? char16_t(erstes << 8 | zweites) : char16_t(zweites << 8 | erstes);
  }
  return text;
}

void HaengeUtf8UmkehrbarAn(std::string& aus, std::u16string_view text) {
  const size_t start = aus.size();
  aus.resize(start + 3 * text.size());  // no code unit gives more than 3 bytes
  char* z = aus.data() + start;
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {  // most names are ASCII throughout
      *z++ = static_cast<char>(text[i++]);
      continue;
    }
    char32_t c;
    i += LiesUtf16(text, i, c);
    z = SchreibeUtf8(z, c);
  }
  // Cuts off the unused rest: a surrogate pair, for one, fills 4 of the 6 bytes set aside.
  aus.resize(static_cast<size_t>(z - aus.data()));
}

// The bytes are the program's own: the lead byte tells the length.
void Utf8UmkehrbarZuU16(std::string_view bytes, std::u16string& aus) {
  aus.resize(bytes.size());  // never more code units than bytes
  char16_t* z = aus.data();
  for (size_t i = 0; i < bytes.size();) {
    const auto b = [&](size_t k) { return char32_t(static_cast<unsigned char>(bytes[i + k])); };
    const char32_t b0 = b(0);
    char32_t c;
    if (b0 < 0x80) {
      c = b0, i += 1;
    } else if (b0 < 0xE0) {
      c = (b0 & 0x1F) << 6 | (b(1) & 0x3F), i += 2;
    } else if (b0 < 0xF0) {
      // ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800, the lone half that LiesUtf8 would refuse.
      c = (b0 & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F), i += 3;
    } else {
      c = (b0 & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F), i += 4;
    }
    z = SchreibeUtf16(z, c);
  }
  aus.resize(static_cast<size_t>(z - aus.data()));
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  // The loop indexes b by a's length, so the sizes must agree first.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCaseAscii(a[i]) != UpCaseAscii(b[i])) return false;
  return true;
}
