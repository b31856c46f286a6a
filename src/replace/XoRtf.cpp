#include "replace/XoRtf.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/XoPlatform.h"

namespace {

// What the characters of a group are: body text, nothing (a destination
// without body text), or the font table, of which only the font numbers
// and their character sets count.
enum class TZiel : uint8_t { Text, Ueberspringen, Schriften };

// The state that a group inherits from its parent and loses at its end.
struct TGruppe {
  TZiel Ziel = TZiel::Text;
  bool Stern = false;               // "\*": skip unless the next word is known
  bool InUpr = false;               // inside \upr, whose \ud part is read
  TZiel ZielVorUpr = TZiel::Text;
  int32_t UcAnzahl = 1;             // fallback characters after \uN
  int32_t Schrift = -1;             // -1: the document's default font
};

// Destinations that hold no body text.
constexpr std::string_view KeinText[] = {
    "aftncn",   "aftnsep",  "aftnsepc",   "annotation", "atnauthor", "atndate",   "atnid",
    "atnref",   "atrfend",  "atrfstart",  "bkmkend",    "bkmkstart", "colortbl",  "datafield",
    "datastore", "docvar",  "filetbl",    "fldinst",    "fontemb",   "fontfile",  "footer",
    "footerf",  "footerl",  "footerr",    "footnote",   "formfield", "ftncn",     "ftnsep",
    "ftnsepc",  "generator", "header",    "headerf",    "headerl",   "headerr",   "info",
    "latentstyles", "listoverridetable", "listtable", "listtext", "nonshppict", "objclass",
    "objdata",  "objname",  "pgdsctbl",   "pict",       "pn",        "pntext",    "pntxta",
    "pntxtb",   "private",  "revtbl",     "rsidtbl",    "rxe",       "shpinst",   "shppict",
    "stylesheet", "tc",     "tcn",        "template",   "themedata", "txe",       "userprops",
    "xe",       "xmlnstbl",
};

struct TSonderzeichen {
  std::string_view Wort;
  char16_t Zeichen;
};
constexpr TSonderzeichen Sonderzeichen[] = {
    {"bullet", u'\u2022'},  {"cell", u'\t'},        {"emdash", u'\u2014'},  {"emspace", u'\u2003'},
    {"endash", u'\u2013'},  {"enspace", u'\u2002'}, {"ldblquote", u'\u201C'}, {"lquote", u'\u2018'},
    {"ltrmark", u'\u200E'}, {"nestcell", u'\t'},    {"qmspace", u'\u2005'}, {"rdblquote", u'\u201D'},
    {"rquote", u'\u2019'},  {"rtlmark", u'\u200F'}, {"tab", u'\t'},         {"zwbo", u'\u200B'},
    {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
};

constexpr std::string_view Zeilenenden[] = {"line", "page", "par", "row", "sect"};

bool IsBuchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsZiffer(char c) { return c >= '0' && c <= '9'; }

int HexWert(char c) {
  if (IsZiffer(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The Windows code page of a font character set; 0 for the document's own.
uint32_t CodepageVonZeichensatz(int32_t zeichensatz) {
  switch (zeichensatz) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // ANSI, default and symbol fonts, and unknown sets
  }
}

class TRtfLeser {
 public:
  explicit TRtfLeser(std::string_view rtf) : FRtf(rtf) {}
  bool Lies(std::u16string& text);

 private:
  TGruppe& Gruppe() { return FStapel.back(); }
  void GruppeAuf();
  bool GruppeZu();
  bool Steuerfolge();
  bool Steuerwort(std::string_view wort, bool hatParameter, int32_t parameter);
  void Steuersymbol(char c);
  void TextWort(std::string_view wort, bool hatParameter, int32_t parameter);
  void SchriftWort(std::string_view wort, int32_t parameter);
  void Textbyte(char c);
  bool IsFallback();
  void Ausgeben(char16_t c);
  void Leeren();
  uint32_t Codepage();
  bool NurLeerzeichenDanach() const;

  std::string_view FRtf;
  size_t FPos = 0;
  std::vector<TGruppe> FStapel;
  std::u16string FText;
  std::string FBytes;         // text bytes not yet decoded (a run of one code page)
  int32_t FFallback = 0;      // fallback characters after \uN still to drop
  uint32_t FDokCodepage = 1252;
  int32_t FStdSchrift = 0;
  int32_t FNeueSchrift = 0;   // the font the font table is describing
  std::map<int32_t, uint32_t> FSchriftCodepage;
};

bool TRtfLeser::Lies(std::u16string& text) {
  if (!FRtf.starts_with("{\\rtf") || (FRtf.size() > 5 && IsBuchstabe(FRtf[5]))) return false;
  while (FPos < FRtf.size()) {
    char c = FRtf[FPos++];
    if (c == '{') {
      GruppeAuf();
    } else if (c == '}') {
      if (FStapel.empty() || !GruppeZu()) continue;
      // The document's own group has closed: only blanks may follow.
      if (!NurLeerzeichenDanach()) return false;
      text = std::move(FText);
      return true;
    } else if (c == '\\') {
      if (!Steuerfolge()) return false;
    } else {
      Textbyte(c);
    }
  }
  return false;  // the document's group never closed
}

void TRtfLeser::GruppeAuf() {
  Leeren();
  FFallback = 0;
  TGruppe neu = FStapel.empty() ? TGruppe() : Gruppe();
  neu.Stern = false;
  FStapel.push_back(neu);
}

// Ends the innermost group; true when it was the document's own.
bool TRtfLeser::GruppeZu() {
  Leeren();
  FFallback = 0;
  FStapel.pop_back();
  return FStapel.empty();
}

bool TRtfLeser::NurLeerzeichenDanach() const {
  return std::all_of(FRtf.begin() + FPos, FRtf.end(),
                     [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0'; });
}

// After a backslash: a control word with its parameter, or a control symbol.
bool TRtfLeser::Steuerfolge() {
  if (FPos >= FRtf.size()) return false;
  if (!IsBuchstabe(FRtf[FPos])) {
    Steuersymbol(FRtf[FPos++]);
    return true;
  }
  size_t anfang = FPos;
  while (FPos < FRtf.size() && IsBuchstabe(FRtf[FPos])) ++FPos;
  std::string_view wort = FRtf.substr(anfang, FPos - anfang);
  bool negativ = FPos + 1 < FRtf.size() && FRtf[FPos] == '-' && IsZiffer(FRtf[FPos + 1]);
  if (negativ) ++FPos;
  bool hatParameter = FPos < FRtf.size() && IsZiffer(FRtf[FPos]);
  int64_t wert = 0;
  while (FPos < FRtf.size() && IsZiffer(FRtf[FPos])) {
    wert = std::min<int64_t>(wert * 10 + (FRtf[FPos++] - '0'), INT32_MAX);
  }
  if (FPos < FRtf.size() && FRtf[FPos] == ' ') ++FPos;  // the delimiting space belongs to the word
  return Steuerwort(wort, hatParameter, static_cast<int32_t>(negativ ? -wert : wert));
}

bool TRtfLeser::Steuerwort(std::string_view wort, bool hatParameter, int32_t parameter) {
  if (wort == "bin") {
    // Raw binary data of the given length, in any destination.
    if (parameter < 0 || static_cast<uint64_t>(parameter) > FRtf.size() - FPos) return false;
    FPos += static_cast<size_t>(parameter);
    return true;
  }
  TGruppe& g = Gruppe();
  if (wort == "ud") {
    if (g.InUpr) g.Ziel = g.ZielVorUpr;
    g.Stern = false;
    return true;
  }
  if (g.Stern) {
    g.Stern = false;
    g.Ziel = TZiel::Ueberspringen;
    return true;
  }
  if (g.Ziel == TZiel::Schriften) SchriftWort(wort, parameter);
  if (g.Ziel == TZiel::Text) TextWort(wort, hatParameter, parameter);
  return true;
}

void TRtfLeser::SchriftWort(std::string_view wort, int32_t parameter) {
  if (wort == "f") {
    FNeueSchrift = parameter;
  } else if (wort == "fcharset") {
    FSchriftCodepage[FNeueSchrift] = CodepageVonZeichensatz(parameter);
  } else if (wort == "cpg") {
    FSchriftCodepage[FNeueSchrift] = static_cast<uint32_t>(parameter);
  }
}

void TRtfLeser::TextWort(std::string_view wort, bool hatParameter, int32_t parameter) {
  if (IsFallback()) return;
  Leeren();
  TGruppe& g = Gruppe();
  if (std::find(std::begin(KeinText), std::end(KeinText), wort) != std::end(KeinText)) {
    g.Ziel = TZiel::Ueberspringen;
  } else if (wort == "fonttbl") {
    g.Ziel = TZiel::Schriften;
  } else if (wort == "upr") {
    // \upr{8-bit version}{\*\ud{Unicode version}}: only the second counts.
    g.InUpr = true;
    g.ZielVorUpr = g.Ziel;
    g.Ziel = TZiel::Ueberspringen;
  } else if (std::find(std::begin(Zeilenenden), std::end(Zeilenenden), wort) != std::end(Zeilenenden)) {
    FText += u"\r\n";
  } else if (wort == "u" && hatParameter) {
    Ausgeben(static_cast<char16_t>(static_cast<uint16_t>(parameter)));  // negative N means N + 65536
    FFallback = g.UcAnzahl;
  } else if (wort == "uc" && hatParameter) {
    g.UcAnzahl = std::max(parameter, 0);
  } else if (wort == "f" && hatParameter) {
    g.Schrift = parameter;
  } else if (wort == "plain") {
    g.Schrift = -1;
  } else if (wort == "deff" && hatParameter) {
    FStdSchrift = parameter;
  } else if (wort == "ansicpg" && hatParameter) {
    FDokCodepage = static_cast<uint32_t>(parameter);
  } else if (wort == "ansi") {
    FDokCodepage = 1252;
  } else if (wort == "mac") {
    FDokCodepage = 10000;
  } else if (wort == "pc") {
    FDokCodepage = 437;
  } else if (wort == "pca") {
    FDokCodepage = 850;
  } else {
    for (const auto& s : Sonderzeichen)
      if (s.Wort == wort) Ausgeben(s.Zeichen);
  }
}

void TRtfLeser::Steuersymbol(char c) {
  TGruppe& g = Gruppe();
  if (c == '*') {
    g.Stern = true;
    return;
  }
  if (c == '\'') {
    // \'hh: one byte in the code page of the current font.
    int hoch = FPos < FRtf.size() ? HexWert(FRtf[FPos]) : -1;
    int tief = FPos + 1 < FRtf.size() ? HexWert(FRtf[FPos + 1]) : -1;
    if (hoch < 0 || tief < 0) return;
    FPos += 2;
    if (g.Ziel == TZiel::Text && !IsFallback()) FBytes += static_cast<char>(hoch * 16 + tief);
    return;
  }
  if (g.Ziel != TZiel::Text || IsFallback()) return;
  switch (c) {
    case '\\': case '{': case '}': FBytes += c; break;  // may be the second byte of a double-byte character
    case '~': Ausgeben(u'\u00A0'); break;
    case '_': Ausgeben(u'\u2011'); break;
    case '\t': Ausgeben(u'\t'); break;
    case '\r': case '\n': Leeren(); FText += u"\r\n"; break;  // "\" before a line end is \par
    default: break;  // \- optional hyphen, \| \: and others: no text
  }
}

void TRtfLeser::Textbyte(char c) {
  if (c == '\r' || c == '\n' || Gruppe().Ziel != TZiel::Text) return;
  if (IsFallback()) return;
  if (c == '\t') {
    Ausgeben(u'\t');
  } else if (static_cast<unsigned char>(c) >= 0x20) {
    FBytes += c;
  }
}

// Counts one character of the fallback text after \uN; true when it is to be dropped.
bool TRtfLeser::IsFallback() {
  if (FFallback <= 0) return false;
  --FFallback;
  return true;
}

void TRtfLeser::Ausgeben(char16_t c) {
  Leeren();
  FText += c;
}

void TRtfLeser::Leeren() {
  if (FBytes.empty()) return;
  FText += ProzessSystem().DecodeCodepage(Codepage(), FBytes);
  FBytes.clear();
}

uint32_t TRtfLeser::Codepage() {
  int32_t schrift = Gruppe().Schrift < 0 ? FStdSchrift : Gruppe().Schrift;
  auto it = FSchriftCodepage.find(schrift);
  return it == FSchriftCodepage.end() || it->second == 0 ? FDokCodepage : it->second;
}

}  // namespace

bool ConvertRtfText(std::string_view rtf, std::u16string& text) { return TRtfLeser(rtf).Lies(text); }
