#include "platform/posix/XoWindowsView.h"

#include <array>
#include <vector>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"

namespace WindowsView {
namespace {

constexpr char16_t Abbild = 0xF000;  // U+F000 + code: the mapped form

bool IsAbbild(char32_t c) { return c >= 0xF000 && c <= 0xF0FF; }

// Decodes UTF-8; invalid bytes and the raw bytes of characters in
// U+F000..U+F0FF become U+F000 + byte; with namen also the characters that
// Windows refuses in names become U+F000 + code.
void Dekodiere(std::string_view s, bool namen, std::u16string& aus) {
  aus.clear();
  aus.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    size_t n = LiesUtf8(s, i, c);
    if (n == 0 || IsAbbild(c)) {
      for (size_t k = 0; k < (n ? n : 1); ++k) aus += static_cast<char16_t>(Abbild + static_cast<unsigned char>(s[i + k]));
      i += n ? n : 1;
      continue;
    }
    if (namen && c < 0x80 && IsVerbotenesZeichen(static_cast<char16_t>(c))) c += Abbild;
    HaengeUtf16An(aus, c);
    i += n;
  }
}

std::u16string Dekodiere(std::string_view s, bool namen) {
  std::u16string aus;
  Dekodiere(s, namen, aus);
  return aus;
}

// Splits at "\"; empty parts are dropped.
std::vector<std::u16string_view> Teile(std::u16string_view pfad) {
  std::vector<std::u16string_view> teile;
  size_t anfang = 0;
  for (size_t i = 0; i <= pfad.size(); ++i) {
    if (i == pfad.size() || pfad[i] == u'\\') {
      if (i > anfang) teile.push_back(pfad.substr(anfang, i - anfang));
      anfang = i + 1;
    }
  }
  return teile;
}

bool IsLaufwerk(std::u16string_view p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}

// The length of the prefix that ".." never climbs above: "X:\" or
// "\\server\share\" (the whole text when it is shorter).
size_t Wurzellaenge(std::u16string_view p) {
  if (IsLaufwerk(p)) return 3;
  size_t i = 2, teile = 0;
  while (i < p.size()) {
    if (p[i] == u'\\' && ++teile == 2) return i + 1;
    ++i;
  }
  return p.size();
}

// Puts the root and the parts together, "." and ".." resolved; ends with
// "\" when the path did or when only the root is left.
std::u16string Normalisiere(std::u16string_view wurzel, std::u16string_view rest) {
  std::vector<std::u16string_view> stapel;
  auto teile = Teile(rest);
  for (auto t : teile) {
    if (t == u".") continue;
    if (t == u"..") {
      if (!stapel.empty()) stapel.pop_back();
      continue;
    }
    stapel.push_back(t);
  }
  std::u16string aus(wurzel);
  if (!aus.empty() && aus.back() != u'\\') aus += u'\\';
  for (size_t i = 0; i < stapel.size(); ++i) {
    if (i) aus += u'\\';
    aus += stapel[i];
  }
  if (!rest.empty() && rest.back() == u'\\' && !stapel.empty()) aus += u'\\';
  return aus;
}

}  // namespace

// Written in place: every path operation comes through here.
namespace {
// The ASCII units that stand for themselves in a native name: printable
// and not refused. One lookup per unit; most of every path is these.
constexpr auto SchlichtesAscii = [] {
  std::array<bool, 128> t{};
  for (char16_t c = 0x20; c < 0x80; ++c) t[c] = !IsVerbotenesZeichen(c);
  return t;
}();
}  // namespace

bool HaengeNameAn(std::u16string_view name, std::string& nativ) {
  const size_t start = nativ.size();
  nativ.resize(start + 3 * name.size());  // no code unit gives more than 3 bytes
  char* aus = nativ.data() + start;
  auto byte = [&](char32_t b) { *aus++ = static_cast<char>(b); };
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x80 && SchlichtesAscii[c]) {
      byte(c);  // itself, byte for byte
      continue;
    }
    if (c == 0 || IsVerbotenesZeichen(c)) return false;
    if (IsAbbild(c)) {
      char16_t code = c - Abbild;
      if (code >= 0x80 || (code && IsVerbotenesZeichen(code))) {
        byte(code);
        continue;
      }
    }
    // UTF-8; a lone surrogate half goes out as its 3 bytes.
    char32_t z;
    i += LiesUtf16(name, i, z) - 1;
    aus = SchreibeUtf8(aus, z);
  }
  nativ.resize(static_cast<size_t>(aus - nativ.data()));
  return true;
}

std::u16string NameAusNativ(std::string_view name) { return Dekodiere(name, true); }

void NameAusNativ(std::string_view name, std::u16string& aus) { Dekodiere(name, true, aus); }

std::u16string Utf8AlsU16(std::string_view text) { return Dekodiere(text, false); }

bool NameZuNativ(std::u16string_view name, std::string& nativ) {
  nativ.clear();
  nativ.reserve(name.size());
  return HaengeNameAn(name, nativ);
}

std::u16string PfadAusNativ(std::string_view pfad) {
  std::u16string aus = u"Z:";
  size_t anfang = 0;
  while (anfang < pfad.size() && pfad[anfang] == '/') ++anfang;
  aus += u'\\';
  for (size_t i = anfang; i <= pfad.size(); ++i) {
    if (i == pfad.size() || pfad[i] == '/') {
      if (i > anfang) {
        if (aus.back() != u'\\') aus += u'\\';
        aus += NameAusNativ(pfad.substr(anfang, i - anfang));
      }
      anfang = i + 1;
    }
  }
  return aus;
}

bool IsVollUndNormal(std::u16string_view p) {
  if (!IsLaufwerk(p) || p.size() < 3 || p[2] != u'\\') return false;
  size_t anfang = 3;
  for (size_t i = 3; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != u'\\') {
      if (p[i] == u'/') return false;
      continue;
    }
    std::u16string_view teil = p.substr(anfang, i - anfang);
    if ((teil.empty() && i < p.size()) || teil == u"." || teil == u"..") return false;
    anfang = i + 1;
  }
  return true;
}

std::u16string VollerPfad(std::u16string_view eingabe, std::u16string_view aktuell) {
  if (eingabe.empty()) return {};
  if (IsVollUndNormal(eingabe)) return std::u16string(eingabe);  // full paths, as the program passes them
  std::u16string p(eingabe);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  if (p.starts_with(u"\\\\?\\")) return p;  // taken as it is, like Windows does
  if (p.starts_with(u"\\\\")) {
    size_t w = Wurzellaenge(p);
    return Normalisiere(std::u16string_view(p).substr(0, w), std::u16string_view(p).substr(w));
  }
  std::u16string_view rest = p;
  std::u16string basis;  // the path the rest is relative to
  if (IsLaufwerk(p) && p.size() >= 3 && p[2] == u'\\') {
    return Normalisiere(std::u16string_view(p).substr(0, 3), rest.substr(3));
  }
  if (IsLaufwerk(p)) {
    bool eigenes = IsLaufwerk(aktuell) && UpCaseAscii(aktuell[0]) == UpCaseAscii(p[0]);
    basis = eigenes ? std::u16string(aktuell) : p.substr(0, 2) + u"\\";
    rest = rest.substr(2);
  } else if (p[0] == u'\\') {
    basis = std::u16string(aktuell.substr(0, 2)) + u"\\";
  } else {
    basis = aktuell;
  }
  size_t w = Wurzellaenge(basis);
  std::u16string ganz = basis.substr(w);
  if (!rest.empty()) ganz += u"\\" + std::u16string(rest);
  return Normalisiere(std::u16string_view(basis).substr(0, w), ganz);
}

bool IsRelativ(std::u16string_view pfad) {
  auto trenner = [](char16_t c) { return c == u'\\' || c == u'/'; };
  if (pfad.size() >= 2 && trenner(pfad[0]) && trenner(pfad[1])) return false;
  return !(IsLaufwerk(pfad) && pfad.size() >= 3 && trenner(pfad[2]));
}

bool PfadZuNativ(std::u16string_view pfad, std::string& nativ, uint32_t& fehler) {
  if (pfad.starts_with(u"\\\\?\\") || pfad.starts_with(u"\\\\.\\")) pfad.remove_prefix(4);
  if (pfad.starts_with(u"\\\\") || pfad.starts_with(u"UNC\\")) {
    fehler = WinFehler::BadNetpath;
    return false;
  }
  if (!IsLaufwerk(pfad) || UpCaseAscii(pfad[0]) != u'Z' || (pfad.size() > 2 && pfad[2] != u'\\')) {
    fehler = WinFehler::PathNotFound;
    return false;
  }
  nativ.assign(1, '/');
  nativ.reserve(3 * pfad.size() + 1);  // what every name may need, at once
  size_t anfang = 2;
  for (size_t i = 2; i <= pfad.size(); ++i) {
    if (i < pfad.size() && pfad[i] != u'\\') continue;
    if (i > anfang) {
      if (nativ.back() != '/') nativ += '/';
      if (!HaengeNameAn(pfad.substr(anfang, i - anfang), nativ)) {
        fehler = WinFehler::InvalidName;
        return false;
      }
    }
    anfang = i + 1;
  }
  if (pfad.size() > 3 && pfad.back() == u'\\' && nativ.size() > 1) nativ += '/';
  fehler = 0;
  return true;
}

}  // namespace WindowsView
