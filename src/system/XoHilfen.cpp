/*
 * Helpers for paths, text, lines and errors. The path functions from OrdnerTeil to
 * IncludeTrailingBackslash only cut and join strings; the file system is asked by FileExists,
 * DirectoryExists and ExpandFileName. TZeilenVonHinten finds lines from the end of a text that it
 * fetches in blocks, and SplitZeilen runs it over a text in memory and turns the result round.
 * Both ways of reading therefore share one rule for what a line is, and a change to that rule
 * belongs in Naechste and LiesBisBruch.
 */
#include "system/XoHilfen.h"

#include <algorithm>

#include "platform/XoPlatform.h"

namespace {
// A slash is no separator here: "a/b.txt" is a bare file name. LetzterTrenner lists the same two
// characters and must stay in step.
bool IsTrenner(char16_t c) { return c == u'\\' || c == u':'; }

size_t LetzterTrenner(std::u16string_view pfad) { return FindeLetztesVon(pfad, u'\\', u':'); }

// Position of the last dot behind the last separator, else npos. "x.tar.gz" gives 5; "C:\a.b\c"
// gives npos, because the scan meets the backslash before the folder's dot.
size_t ExtPosition(std::u16string_view pfad) {
  for (size_t i = pfad.size(); i > 0; --i) {
    if (IsTrenner(pfad[i - 1])) return std::u16string_view::npos;
    if (pfad[i - 1] == u'.') return i - 1;
  }
  return std::u16string_view::npos;
}
}  // namespace

// Keeps the separator: "C:\L\log.txt" gives "C:\L\" and "C:log" gives "C:". The result points into
// pfad and is valid only as long as that text.
std::u16string_view OrdnerTeil(std::u16string_view pfad) {
  size_t p = LetzterTrenner(pfad);
  return p == std::u16string_view::npos ? std::u16string_view() : pfad.substr(0, p + 1);
}

std::u16string ExtractFilePath(std::u16string_view pfad) { return std::u16string(OrdnerTeil(pfad)); }

std::u16string ExtractFileName(std::u16string_view pfad) {
  size_t p = LetzterTrenner(pfad);
  return std::u16string(p == std::u16string_view::npos ? pfad : pfad.substr(p + 1));
}

// The extension includes its dot, so RemoveFileExt and this together give back the whole path.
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
    // Without a further backslash share is npos and the whole path is taken; "\\srv\data\x" gives
    // "\\srv\data".
    return std::u16string(pfad.substr(0, share));
  }
  return std::u16string();
}

// ext must bring its own dot. It is appended where the path has no extension, and an empty ext
// just removes the old one.
std::u16string ChangeFileExt(std::u16string_view pfad, std::u16string_view ext) {
  return RemoveFileExt(pfad) + std::u16string(ext);
}

// An empty path becomes a single backslash.
std::u16string IncludeTrailingBackslash(std::u16string_view pfad) {
  std::u16string s(pfad);
  if (s.empty() || s.back() != u'\\') s += u'\\';
  return s;
}

// Control characters such as TAB, CR and LF go as well as blanks; a no-break space (U+00A0) stays.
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

// "a\n\nb" gives "a", "" and "b"; "a\r\n" gives only "a", and an empty text gives no line. The
// block is the whole text, so the walker fetches it in one piece and without copying.
TStringList SplitZeilen(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  TZeilenVonHinten hinten(text.size(), [text](size_t von, size_t anzahl) { return text.substr(von, anzahl); },
                          text.size());
  TStringList zeilen;
  for (std::u16string zeile; hinten.Naechste(zeile);) zeilen.push_back(std::move(zeile));
  std::reverse(zeilen.begin(), zeilen.end());
  return zeilen;
}

TZeilenVonHinten::TZeilenVonHinten(size_t laenge, TLeser lies, size_t block)
    : FLies(std::move(lies)), FBlock(std::max<size_t>(block, 1)), FPos(laenge), FPufferAnfang(laenge) {}

// Every line ends at a break (CR LF, CR or LF) but the last, which may run
// to the end of the text and is a line only when it is not empty there.
bool TZeilenVonHinten::Naechste(std::u16string& zeile) {
  // The first piece lies behind the last break. If it is empty, the text ended with that break and
  // the loop goes on to the real last line; later empty pieces are blank lines and are returned.
  // For "\n" the first piece is skipped and the second gives one empty line.
  while (!FFertig) {
    bool hinterLetztemBruch = FErste;
    FErste = false;
    zeile.clear();
    FFertig = !LiesBisBruch(zeile);
    if (!hinterLetztemBruch || !zeile.empty()) return true;
  }
  return false;
}

namespace {
// The last CR or LF; npos when there is none.
size_t LetzterBruch(std::u16string_view text) {
  // A TAB (9) also lies under the bound CR + 1 = 14, so the second test names the two breaks
  // exactly.
  return FindeLetzteEinheit(
      text, [](uint64_t w) { return Einheiten::HatUnter(w, u'\r' + 1); },
      [](char16_t c) { return c == u'\r' || c == u'\n'; });
}
}  // namespace

// The units from the previous break (or the start) up to FPos, front ones
// first; FPos goes back to the break's start. false when the start came first.
bool TZeilenVonHinten::LiesBisBruch(std::u16string& zeile) {
  while (FPos > 0) {
    std::u16string_view vor = VorPos();
    size_t bruch = LetzterBruch(vor);
    size_t von = bruch == std::u16string_view::npos ? 0 : bruch + 1;
    // Blocks arrive back to front, so each earlier part of a long line goes before what is already
    // there.
    zeile.insert(0, vor.substr(von));
    FPos = FPufferAnfang + (bruch == std::u16string_view::npos ? 0 : bruch);
    if (bruch == std::u16string_view::npos) continue;
    // The LF may be the first unit of its block; Einheit then fetches the block before it to look
    // for the CR. That can replace the buffer behind vor, so vor must not be used after this call.
    if (vor[bruch] == u'\n' && FPos > 0 && Einheit(FPos - 1) == u'\r') --FPos;
    return true;
  }
  return false;
}

// The held units before FPos, a block read first when none are held.
std::u16string_view TZeilenVonHinten::VorPos() {
  // Called only to load the block. FPos must be above 0, and the view returned below lasts until
  // the next load.
  Einheit(FPos - 1);
  return FPuffer.substr(0, FPos - FPufferAnfang);
}

char16_t TZeilenVonHinten::Einheit(size_t i) {
  if (i < FPufferAnfang || i - FPufferAnfang >= FPuffer.size()) {
    // The new block ends at i, because the walk goes backwards: for i = 9 and a block of 4 it
    // holds units 6 to 9. The comparison before the subtraction keeps the unsigned start from
    // wrapping near the front.
    FPufferAnfang = i + 1 > FBlock ? i + 1 - FBlock : 0;
    FPuffer = FLies(FPufferAnfang, i + 1 - FPufferAnfang);
  }
  return FPuffer[i - FPufferAnfang];
}

// Replaces each "%s" by the next value. When the values run out, further "%s" stay as text;
// surplus values are ignored, and inserted values are not searched for "%s" again.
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

std::u16string GroupTausender(int64_t zahl) {
  std::u16string s = IntToStr(zahl);
  size_t ziffernStart = (!s.empty() && s[0] == u'-') ? 1 : 0;
  // Working from the end keeps the positions still to come valid: 1234567 becomes 1234.567, then
  // 1.234.567. The sign is not counted as a digit, so -123 gets no dot.
  for (size_t p = s.size(); p > ziffernStart + 3; p -= 3) s.insert(p - 3, 1, u'.');
  return s;
}

// Any failure to get the attributes counts as "no", so false here does not mean that
// DirectoryExists is true.
bool FileExists(TDateiSystem& fs, std::u16string_view pfad) {
  TOder<uint32_t> a = fs.GetAttribute(pfad, true);
  return a && (*a & faDirectory) == 0;
}

bool DirectoryExists(TDateiSystem& fs, std::u16string_view pfad) {
  TOder<uint32_t> a = fs.GetAttribute(pfad, true);
  return a && (*a & faDirectory) != 0;
}

std::u16string ExpandFileName(TDateiSystem& fs, std::u16string_view pfad) { return fs.GetFullPath(pfad).Oder({}); }

void MessageBeep() { KonsolenSystem().Beep(); }

// FWhat is built from the members because the parameters have been moved from by then; FTyp and
// FMeldung must therefore be declared before it.
EFehler::EFehler(std::u16string typ, std::u16string meldung)
    : FTyp(std::move(typ)), FMeldung(std::move(meldung)), FWhat(U16ToUtf8(FTyp + u": " + FMeldung)) {}

// The code is kept as a number beside the message, so callers need not parse the text.
EInOutError::EInOutError(uint32_t code)
    : EFehler(u"EInOutError", Format(u"E/A-Fehler %s", {IntToStr(code)})), FCode(code) {}
