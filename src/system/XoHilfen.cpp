#include "XoHilfen.h"

#include "../platform/XoPlatform.h"

namespace {
bool IsTrenner(char16_t c) { return c == u'\\' || c == u':'; }

size_t LetzterTrenner(std::u16string_view pfad) {
  for (size_t i = pfad.size(); i > 0; --i)
    if (IsTrenner(pfad[i - 1])) return i - 1;
  return std::u16string_view::npos;
}

size_t ExtPosition(std::u16string_view pfad) {
  for (size_t i = pfad.size(); i > 0; --i) {
    if (IsTrenner(pfad[i - 1])) return std::u16string_view::npos;
    if (pfad[i - 1] == u'.') return i - 1;
  }
  return std::u16string_view::npos;
}
}  // namespace

std::u16string ExtractFilePath(std::u16string_view pfad) {
  size_t p = LetzterTrenner(pfad);
  return p == std::u16string_view::npos ? std::u16string() : std::u16string(pfad.substr(0, p + 1));
}

std::u16string ExtractFileName(std::u16string_view pfad) {
  size_t p = LetzterTrenner(pfad);
  return std::u16string(p == std::u16string_view::npos ? pfad : pfad.substr(p + 1));
}

std::u16string ExtractFileExt(std::u16string_view pfad) {
  size_t p = ExtPosition(pfad);
  return p == std::u16string_view::npos ? std::u16string() : std::u16string(pfad.substr(p));
}

std::u16string RemoveFileExt(std::u16string_view pfad) {
  size_t p = ExtPosition(pfad);
  return std::u16string(p == std::u16string_view::npos ? pfad : pfad.substr(0, p));
}

std::u16string ExtractFileDrive(std::u16string_view pfad) {
  if (pfad.size() >= 2 && pfad[1] == u':') return std::u16string(pfad.substr(0, 2));
  if (pfad.size() >= 2 && pfad[0] == u'\\' && pfad[1] == u'\\') {
    // \\server\share: up to the backslash after the share name.
    size_t server = pfad.find(u'\\', 2);
    if (server == std::u16string_view::npos) return std::u16string(pfad);
    size_t share = pfad.find(u'\\', server + 1);
    return std::u16string(pfad.substr(0, share));
  }
  return std::u16string();
}

std::u16string ChangeFileExt(std::u16string_view pfad, std::u16string_view ext) {
  return RemoveFileExt(pfad) + std::u16string(ext);
}

std::u16string IncludeTrailingBackslash(std::u16string_view pfad) {
  std::u16string s(pfad);
  if (s.empty() || s.back() != u'\\') s += u'\\';
  return s;
}

std::u16string Trim(std::u16string_view text) {
  size_t a = 0, e = text.size();
  while (a < e && text[a] <= u' ') ++a;
  while (e > a && text[e - 1] <= u' ') --e;
  return std::u16string(text.substr(a, e - a));
}

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c > u' ') return false;
  return true;
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string s(text);
  System().UpperCase(s);
  return s;
}

char16_t UpCaseAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCaseAscii(a[i]) != UpCaseAscii(b[i])) return false;
  return true;
}

TStringList SplitZeilen(std::u16string_view text) {
  size_t ende = text.find(u'\0');
  if (ende != std::u16string_view::npos) text = text.substr(0, ende);
  TStringList zeilen;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    zeilen.emplace_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) zeilen.emplace_back(text.substr(start));
  return zeilen;
}

std::u16string JoinZeilen(const TStringList& zeilen) {
  size_t laenge = 0;
  for (const auto& z : zeilen) laenge += z.size() + 2;
  std::u16string text;
  text.reserve(laenge);
  for (const auto& z : zeilen) {
    text += z;
    text += u"\r\n";
  }
  return text;
}

std::u16string Format(std::u16string_view muster, std::initializer_list<std::u16string_view> werte) {
  std::u16string text;
  auto wert = werte.begin();
  for (size_t i = 0; i < muster.size(); ++i) {
    if (muster[i] == u'%' && i + 1 < muster.size() && muster[i + 1] == u's' && wert != werte.end()) {
      text += *wert++;
      ++i;
    } else {
      text += muster[i];
    }
  }
  return text;
}

std::u16string IntToStr(int64_t zahl) {
  std::string s = std::to_string(zahl);
  return std::u16string(s.begin(), s.end());
}

std::u16string Utf8ToU16(std::string_view text) {
  std::u16string s;
  s.reserve(text.size());
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = byte(i);
    char32_t cp;
    size_t n;
    if (c < 0x80) { cp = c; n = 1; }
    else if (c >= 0xC2 && c < 0xE0) { cp = c & 0x1F; n = 2; }
    else if (c >= 0xE0 && c < 0xF0) { cp = c & 0x0F; n = 3; }
    else if (c >= 0xF0 && c < 0xF5) { cp = c & 0x07; n = 4; }
    else { cp = 0; n = 0; }
    size_t k = 1;
    for (; n > 1 && k < n && i + k < text.size() && (byte(i + k) & 0xC0) == 0x80; ++k)
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    bool gueltig = n > 0 && k == n && (n < 3 || cp >= (n == 3 ? 0x800u : 0x10000u)) && cp <= 0x10FFFF &&
                   !(cp >= 0xD800 && cp < 0xE000);
    if (!gueltig) {
      // One replacement character for the bad byte; what follows is read anew.
      s += u'\uFFFD';
      ++i;
      continue;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      s += char16_t(0xD800 + (cp >> 10));
      s += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      s += char16_t(cp);
    }
  }
  return s;
}

std::string U16ToUtf8(std::u16string_view text) {
  std::string s;
  s.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3F));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }
  return s;
}

bool FileExists(std::u16string_view pfad) {
  int64_t a = System().GetAttribute(pfad, true);
  return a != -1 && (a & faDirectory) == 0;
}

bool DirectoryExists(std::u16string_view pfad) {
  int64_t a = System().GetAttribute(pfad, true);
  return a != -1 && (a & faDirectory) != 0;
}

std::u16string ExpandFileName(std::u16string_view pfad) {
  uint32_t fehler = 0;
  return System().GetFullPath(pfad, fehler);
}

void MessageBeep() { System().Beep(); }

EFehler::EFehler(std::u16string typ, std::u16string meldung)
    : FTyp(std::move(typ)), FMeldung(std::move(meldung)), FWhat(U16ToUtf8(FTyp + u": " + FMeldung)) {}

EInOutError::EInOutError(uint32_t code)
    : EFehler(u"EInOutError", Format(u"E/A-Fehler %s", {IntToStr(code)})), FCode(code) {}
