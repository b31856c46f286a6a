#include "replace/XoTextDatei.h"

#include <algorithm>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "system/XoHilfen.h"
#include "replace/XoRtf.h"

namespace {

constexpr std::string_view MarkeUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view MarkeUtf16LE = "\xFF\xFE";
constexpr std::string_view MarkeUtf16BE = "\xFE\xFF";

// Well-formed UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF) with at least one sequence of more than one byte.
bool IsUtf8MitMehrbyte(std::string_view bytes) {
  bool mehrbyte = false;
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t b = uint8_t(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t laenge;
    uint8_t min = 0x80, max = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) laenge = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
      laenge = 3;
      if (b == 0xE0) min = 0xA0;
      if (b == 0xED) max = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      laenge = 4;
      if (b == 0xF0) min = 0x90;
      if (b == 0xF4) max = 0x8F;
    } else
      return false;
    if (i + laenge > bytes.size()) return false;
    const uint8_t zweites = uint8_t(bytes[i + 1]);
    if (zweites < min || zweites > max) return false;
    for (size_t k = 2; k < laenge; ++k)
      if ((uint8_t(bytes[i + k]) & 0xC0) != 0x80) return false;
    mehrbyte = true;
    i += laenge;
  }
  return mehrbyte;
}

TLeseDatei& Geoeffnet(TOder<std::unique_ptr<TLeseDatei>>& datei) {
  if (!datei) throw EInOutError(datei.Fehler());
  return **datei;
}

// The bytes [offset, offset + anzahl) of the file.
void LiesTeil(TLeseDatei& datei, uint64_t offset, size_t anzahl, std::string& bytes) {
  if (TErgebnis e = datei.Lies(offset, anzahl, bytes); !e) throw EInOutError(e.Fehler());
}

std::string LiesDatei(TDateiSystem& fs, std::u16string_view pfad) {
  TOder<std::unique_ptr<TLeseDatei>> offen = fs.OpenLeseDatei(pfad);
  TLeseDatei& datei = Geoeffnet(offen);
  std::string inhalt;
  LiesTeil(datei, 0, size_t(datei.Groesse()), inhalt);
  return inhalt;
}

// Decoding by the byte-order mark, the mark itself dropped. Without one,
// text that is valid UTF-8 with at least one multi-byte sequence is UTF-8
// (as editors save it today); any other is 8-bit text.
std::u16string DecodeNachMarke(std::string_view inhalt) {
  if (inhalt.starts_with(MarkeUtf8)) return Utf8ToU16(inhalt.substr(3));
  if (inhalt.starts_with(MarkeUtf16LE)) return DecodeUtf16(inhalt.substr(2), false);
  if (inhalt.starts_with(MarkeUtf16BE)) return DecodeUtf16(inhalt.substr(2), true);
  if (IsUtf8MitMehrbyte(inhalt)) return Utf8ToU16(inhalt);
  return ProzessSystem().DecodeAnsi(inhalt);
}

// Is the text as NormalisiereZeilen makes it already: no U+0000, every CR
// followed by LF, every LF after a CR, a CR LF at its end unless it is empty?
// So is every log that the program writes.
bool IsZeilenNormal(std::u16string_view text) {
  if (!text.empty() && !text.ends_with(u"\r\n")) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\0') return false;
    if (c == u'\r' && text[i + 1] != u'\n') return false;  // never the last: that is LF
    if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
  }
  return true;
}

// What splitting into lines and joining them again gives, in one pass: the
// text up to its first U+0000, every line break (CR LF, CR, LF) as CR LF,
// and a CR LF after a last line that has none.
std::u16string NormalisiereZeilen(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  std::u16string ergebnis;
  ergebnis.reserve(text.size() + text.size() / 16 + 2);
  size_t i = 0;
  while (i < text.size()) {
    size_t bruch = text.find_first_of(u"\r\n", i);
    ergebnis.append(text.substr(i, bruch - i));  // the whole line at once: a log is long
    if (bruch == std::u16string_view::npos) break;
    ergebnis += u"\r\n";
    i = bruch + (text.substr(bruch, 2) == u"\r\n" ? 2 : 1);
  }
  if (!ergebnis.empty() && !ergebnis.ends_with(u"\r\n")) ergebnis += u"\r\n";
  return ergebnis;
}

// The code units of a UTF-16 LE file after its mark, read in parts.
class TUtf16Leser {
 public:
  explicit TUtf16Leser(TLeseDatei& datei) : FDatei(datei), FEinheiten(size_t((datei.Groesse() - 2) / 2)) {}

  // Units [von, von + anzahl), valid until the next call.
  std::u16string_view Lies(size_t von, size_t anzahl) {
    LiesTeil(FDatei, 2 + 2 * uint64_t(von), 2 * anzahl, FBytes);
    if (FBytes.size() != 2 * anzahl) throw EInOutError(WinFehler::ReadFault);  // shorter than at the open
    FText = DecodeUtf16(FBytes, false);
    return FText;
  }

  // The units before the first U+0000 (an odd last byte is none). Streng:
  // only U+0000 may follow it, but for one line: the line that a writer
  // killed while it published the line (its first unit goes last) or took
  // it back (its first unit goes first) leaves behind; else the read fails.
  size_t TextLaenge(size_t block, bool streng) {
    for (size_t von = 0; von < FEinheiten; von += block) {
      std::u16string_view teil = Lies(von, std::min(block, FEinheiten - von));
      size_t null = FindeNull(teil);
      if (null == std::u16string_view::npos) continue;
      if (streng) PruefeNurNull(von, null, block);
      return von + null;
    }
    return FEinheiten;
  }

 private:
  void PruefeNurNull(size_t von, size_t null, size_t block) {
    bool zeileVorbei = false;  // the one line's break is behind
    for (size_t ab = von + null; ab < FEinheiten; ab += block) {
      std::u16string_view teil = Lies(ab, std::min(block, FEinheiten - ab));
      if (!zeileVorbei) {
        const size_t bruch = teil.find(u'\n');
        if (bruch == std::u16string_view::npos) continue;
        zeileVorbei = true;
        teil.remove_prefix(bruch + 1);
      }
      if (teil.find_first_not_of(u'\0') != std::u16string_view::npos) throw EInOutError(WinFehler::InvalidData);
    }
  }

 public:

 private:
  TLeseDatei& FDatei;
  size_t FEinheiten;
  std::string FBytes;
  std::u16string FText;
};

}  // namespace

namespace {
size_t LiesZeilen(TLeseDatei& datei, const std::function<void(std::u16string_view)>& zeile, size_t block,
                  bool streng) {
  std::string inhalt;
  LiesTeil(datei, 0, 2, inhalt);
  if (inhalt != MarkeUtf16LE) {
    LiesTeil(datei, 0, size_t(datei.Groesse()), inhalt);
    const TDateiTyp art = GetDateiTypVon(inhalt);
    std::u16string text;
    if (art != dtRtf || !ConvertRtfText(inhalt, text)) text = DecodeNachMarke(inhalt);
    if (size_t null = text.find(u'\0'); streng && null != std::u16string::npos &&
                                         text.find_first_not_of(u'\0', null) != std::u16string::npos)
      throw EInOutError(WinFehler::InvalidData);
    TStringList zeilen = SplitZeilen(IsZeilenNormal(text) ? text : NormalisiereZeilen(text));
    for (size_t i = zeilen.size(); i-- > 0;) zeile(zeilen[i]);
    return zeilen.size();
  }
  TUtf16Leser leser(datei);
  size_t einheiten = std::max<size_t>(block / 2, 1);
  TZeilenVonHinten hinten(
      leser.TextLaenge(einheiten, streng), [&leser](size_t von, size_t anzahl) { return leser.Lies(von, anzahl); },
      einheiten);
  size_t anzahl = 0;
  for (std::u16string z; hinten.Naechste(z); ++anzahl) zeile(z);
  return anzahl;
}
}  // namespace

size_t LiesZeilenVonHinten(TDateiSystem& fs, std::u16string_view pfad,
                           const std::function<void(std::u16string_view)>& zeile, size_t block) {
  TOder<std::unique_ptr<TLeseDatei>> offen = fs.OpenLeseDatei(pfad);
  return LiesZeilen(Geoeffnet(offen), zeile, block, false);
}

size_t LiesZeilenVonHinten(TLeseDatei& datei, const std::function<void(std::u16string_view)>& zeile, size_t block) {
  return LiesZeilen(datei, zeile, block, true);
}

TDateiTyp GetDateiTypVon(std::string_view anfang) {
  // Missing bytes of a short file count as zero.
  std::string b(anfang.substr(0, 4));
  b.resize(4, '\0');
  std::string_view v(b);
  if (v.starts_with(MarkeUtf8)) return dtUtf8;
  if (v == std::string_view("\xFF\xFE\0\0", 4) || v == std::string_view("\0\0\xFE\xFF", 4)) return dtUnicode;
  if (v.starts_with(MarkeUtf16LE) || v.starts_with(MarkeUtf16BE)) return dtUnicode;
  if (v.starts_with("{\\r")) return dtRtf;
  return dtAnsi;
}

std::u16string DecodeTextDatei(std::string_view inhalt, TDateiTyp art) {
  std::u16string text;
  // A document that is no valid rich text is read as plain 8-bit text.
  if (art != dtRtf || !ConvertRtfText(inhalt, text)) text = DecodeNachMarke(inhalt);
  if (IsZeilenNormal(text)) return text;  // a long log is not copied once more
  return NormalisiereZeilen(text);
}

std::u16string LoadTextDatei(TDateiSystem& fs, std::u16string_view pfad, TDateiTyp& art) {
  std::string inhalt = LiesDatei(fs, pfad);
  art = GetDateiTypVon(inhalt);
  return DecodeTextDatei(inhalt, art);
}

std::u16string LoadTextDatei(TDateiSystem& fs, std::u16string_view pfad) {
  TDateiTyp art;
  return LoadTextDatei(fs, pfad, art);
}
