#include "system/XoHilfen.h"

#include "platform/XoPlatform.h"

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
  ProzessSystem().UpperCase(s);
  return s;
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

bool FileExists(std::u16string_view pfad) {
  int64_t a = DateiSystem().GetAttribute(pfad, true);
  return a != -1 && (a & faDirectory) == 0;
}

bool DirectoryExists(std::u16string_view pfad) {
  int64_t a = DateiSystem().GetAttribute(pfad, true);
  return a != -1 && (a & faDirectory) != 0;
}

std::u16string ExpandFileName(std::u16string_view pfad) {
  uint32_t fehler = 0;
  return DateiSystem().GetFullPath(pfad, fehler);
}

void MessageBeep() { KonsolenSystem().Beep(); }

EFehler::EFehler(std::u16string typ, std::u16string meldung)
    : FTyp(std::move(typ)), FMeldung(std::move(meldung)), FWhat(U16ToUtf8(FTyp + u": " + FMeldung)) {}

EInOutError::EInOutError(uint32_t code)
    : EFehler(u"EInOutError", Format(u"E/A-Fehler %s", {IntToStr(code)})), FCode(code) {}
