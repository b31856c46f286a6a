// UTF-8 and UTF-16 conversion and ASCII case folding, for the program and
// both backends alike. The steps by one character leave to their callers
// what becomes of bytes that are no valid UTF-8 and of a surrogate half
// without its partner: the whole-text conversions below put U+FFFD in their
// place, the Windows view of the POSIX backend maps them into its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// --- One character ------------------------------------------------------------
// The length of the UTF-8 sequence at text[i] (1 to 4), its character in
// zeichen; 0 when the bytes there are no valid sequence: a stray or missing
// continuation byte, overlong, a surrogate, beyond U+10FFFF, or cut off.
inline size_t LiesUtf8(std::string_view text, size_t i, char32_t& zeichen) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) {
    zeichen = b0;
    return 1;
  }
  size_t n;
  char32_t c, min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  zeichen = c;
  return n;
}

// Do the bytes from text[i] on begin a sequence whose last bytes have not
// come yet: a lead byte of a longer sequence (C2 to F4) and only
// continuation bytes after it, fewer than it announces?
bool IsUtf8Abgeschnitten(std::string_view text, size_t i);

// The character at text[i] and the number of code units it takes: 2 for a
// surrogate pair, else 1 (a lone surrogate half is returned as itself).
inline size_t LiesUtf16(std::u16string_view text, size_t i, char32_t& zeichen) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
    zeichen = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return 2;
  }
  zeichen = c;
  return 1;
}

inline bool IsSurrogat(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Writes the UTF-8 bytes of the character at aus (room for 4) and returns
// the place behind them. A surrogate half is written as its 3 bytes.
inline char* SchreibeUtf8(char* aus, char32_t c) {
  if (c < 0x80) {
    *aus++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *aus++ = static_cast<char>(0xC0 | (c >> 6));
    *aus++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *aus++ = static_cast<char>(0xE0 | (c >> 12));
    *aus++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *aus++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *aus++ = static_cast<char>(0xF0 | (c >> 18));
    *aus++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *aus++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *aus++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return aus;
}

inline void HaengeUtf8An(std::string& aus, char32_t c) {
  char puffer[4];
  aus.append(puffer, static_cast<size_t>(SchreibeUtf8(puffer, c) - puffer));
}

// One UTF-16 code unit as two bytes, low byte first; the end of what was
// written.
inline char* SchreibeUtf16LE(char* aus, char16_t c) {
  *aus++ = static_cast<char>(c & 0xFF);
  *aus++ = static_cast<char>(c >> 8);
  return aus;
}

// One code unit, or a surrogate pair beyond U+FFFF; the end of what was
// written.
inline char16_t* SchreibeUtf16(char16_t* aus, char32_t c) {
  if (c < 0x10000) {
    *aus++ = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *aus++ = static_cast<char16_t>(0xD800 + (c >> 10));
    *aus++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
  return aus;
}

inline void HaengeUtf16An(std::u16string& aus, char32_t c) {
  if (c < 0x10000) {
    aus += static_cast<char16_t>(c);
    return;
  }
  char16_t puffer[2];
  aus.append(puffer, static_cast<size_t>(SchreibeUtf16(puffer, c) - puffer));
}

// --- Whole texts ----------------------------------------------------------------
// Every byte that starts no valid sequence becomes one U+FFFD; what follows
// it is read anew.
std::u16string Utf8ToU16(std::string_view text);
// A lone surrogate half becomes U+FFFD, which has a UTF-8 form.
std::string U16ToUtf8(std::u16string_view text);
// Two bytes for each code unit, the low one first; no byte-order mark.
std::string EncodeUtf16LE(std::u16string_view text);
// Code units from pairs of bytes; an odd last byte is dropped.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian);

// --- Text the program keeps for itself ---------------------------------------------
// UTF-8 with a lone surrogate half written as its three bytes, so that every
// UTF-16 text comes back exactly, in about half the room.
void HaengeUtf8UmkehrbarAn(std::string& aus, std::u16string_view text);
// What HaengeUtf8UmkehrbarAn wrote, back in UTF-16 (into aus, replaced).
void Utf8UmkehrbarZuU16(std::string_view bytes, std::u16string& aus);

// --- Code units compared -------------------------------------------------------
// Equal code unit for code unit. The standard comparison of char16_t text
// goes unit by unit, two tests each; memcmp takes a path many times faster.
inline bool IsGleicheEinheiten(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}
inline bool BeginntMitEinheiten(std::u16string_view text, std::u16string_view anfang) {
  return text.size() >= anfang.size() && IsGleicheEinheiten(text.substr(0, anfang.size()), anfang);
}

// --- Code units searched -------------------------------------------------------
// The undo walks every line of a log several times for a few units (breaks,
// TAB, "|", U+0000, separators); the standard search goes unit by unit.
// These test four units at once in a 64-bit word and look unit by unit only
// at a word that may hold one. A word's units are its 16-bit lanes in either
// byte order: the tests ask whether any lane is one.
namespace Einheiten {
constexpr uint64_t Jede(char16_t c) { return 0x0001000100010001u * c; }
// Is a unit of w below n (n at most 0x8000)? Exact: a lane's borrow reaches
// only lanes above one that is below n.
constexpr bool HatUnter(uint64_t w, char16_t n) { return ((w - Jede(n)) & ~w & Jede(0x8000)) != 0; }
constexpr bool HatGleich(uint64_t w, char16_t c) { return HatUnter(w ^ Jede(c), 1); }
inline uint64_t Wort(const char16_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace Einheiten

// The first unit of text for which trifft holds, or npos. imWort(w) tells
// whether one of the four units of w may be such a unit: true whenever one is.
template <class TImWort, class TTrifft>
size_t FindeEinheit(std::u16string_view text, TImWort imWort, TTrifft trifft) {
  size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    if (!imWort(Einheiten::Wort(text.data() + i))) continue;
    for (size_t j = i; j < i + 4; ++j)
      if (trifft(text[j])) return j;
  }
  for (; i < text.size(); ++i)
    if (trifft(text[i])) return i;
  return std::u16string_view::npos;
}

// The same from the end: the last such unit, or npos.
template <class TImWort, class TTrifft>
size_t FindeLetzteEinheit(std::u16string_view text, TImWort imWort, TTrifft trifft) {
  size_t i = text.size();
  for (; i >= 4; i -= 4) {
    if (!imWort(Einheiten::Wort(text.data() + i - 4))) continue;
    for (size_t j = i; j > i - 4; --j)
      if (trifft(text[j - 1])) return j - 1;
  }
  for (; i > 0; --i)
    if (trifft(text[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

// The first U+0000, or npos.
inline size_t FindeNull(std::u16string_view text) {
  return FindeEinheit(text, [](uint64_t w) { return Einheiten::HatUnter(w, 1); }, [](char16_t c) { return c == 0; });
}

// The first CR, LF or U+0000, or npos: a text that has none is one line.
inline size_t FindeBruchOderNull(std::u16string_view text) {
  return FindeEinheit(
      text, [](uint64_t w) { return Einheiten::HatUnter(w, u'\r' + 1); },
      [](char16_t c) { return c == u'\r' || c == u'\n' || c == 0; });
}

// The first and the last a or b, or npos.
inline size_t FindeEinesVon(std::u16string_view text, char16_t a, char16_t b) {
  return FindeEinheit(
      text, [a, b](uint64_t w) { return Einheiten::HatGleich(w, a) || Einheiten::HatGleich(w, b); },
      [a, b](char16_t c) { return c == a || c == b; });
}
inline size_t FindeLetztesVon(std::u16string_view text, char16_t a, char16_t b) {
  return FindeLetzteEinheit(
      text, [a, b](uint64_t w) { return Einheiten::HatGleich(w, a) || Einheiten::HatGleich(w, b); },
      [a, b](char16_t c) { return c == a || c == b; });
}

// --- ASCII case folding -------------------------------------------------------
// Only a to z count as A to Z; every other character stays itself.
inline char16_t UpCaseAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
// Equal when only a-z and A-Z are taken alike.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
