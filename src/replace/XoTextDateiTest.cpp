/*
 * Checks how text files are recognised, decoded and split into lines, both loaded whole and walked
 * from the end. The tests of kinds and decoding write real files into a temporary folder and load
 * them through PlatformDatei. The walk from the end runs on TFakeSystem, whose GroessterLeseteil
 * shows how large the reads were. That last test takes its expected lines from LoadTextDatei and
 * SplitZeilen, so it proves only that both paths agree; what the text itself must be is fixed by
 * the tables before it.
 */
#include "replace/XoTextDatei.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "XoFakeSystem.h"
#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "system/XoHilfen.h"

namespace {

// Builds a string from byte values. The length comes from the list, so a zero byte does not end
// it, and a value such as 0xFF needs no cast to char.
std::string B(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

// Missing bytes count as zero, so EF BB alone is no UTF-8 mark and FF alone no UTF-16 mark. A
// blank before "{\rtf1" already makes the file 8-bit text, since nothing is skipped at the front.
TEST(TextDatei, KindByTheFirstBytes) {
  const std::pair<std::string, TDateiTyp> faelle[] = {
      {"", dtAnsi},
      {"abc", dtAnsi},
      {B({0xEF, 0xBB, 0xBF}), dtUtf8},
      {B({0xEF, 0xBB, 0xBF, 0xFF, 0xFE}), dtUtf8},
      {B({0xEF, 0xBB}), dtAnsi},
      {B({0xFF, 0xFE, 0x00, 0x00}), dtUnicode},
      {B({0x00, 0x00, 0xFE, 0xFF}), dtUnicode},
      {B({0xFF, 0xFE}), dtUnicode},
      {B({0xFE, 0xFF, 0x41}), dtUnicode},
      {B({0xFF}), dtAnsi},
      {"{\\r", dtRtf},
      {"{\\rtf1 x}", dtRtf},
      {"{\\x", dtAnsi},
      {" {\\rtf1", dtAnsi},
  };
  TTempOrdner ordner;
  for (const auto& [bytes, art] : faelle) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(GetDateiTypVon(bytes), art);
    ordner.Datei(u"t.txt", bytes);
    // GetDateiTypVon never gives dtFehler, so a load that forgot to set the kind would fail the
    // comparison.
    TDateiTyp geladen = dtFehler;
    LoadTextDatei(PlatformDatei(), ordner.Pfad() + u"t.txt", geladen);
    EXPECT_EQ(geladen, art);
  }
}

TEST(TextDatei, LoadDecodesByMarkAndJoinsLines) {
  struct TFall {
    const char* Name;
    std::string Bytes;
    // The text after its line breaks are unified: unless empty, it ends with CR LF even where the
    // bytes have no final break.
    std::u16string Text;
    TDateiTyp Art;
  };
  // Only CR directly before LF is one break, so "a\n\rb" holds an empty line between a and b. The
  // UTF-32 LE mark begins with the UTF-16 LE mark; the next unit is U+0000, which ends the text at
  // once. The UTF-32 BE mark counts as dtUnicode, but the decoder has no branch for it and reads
  // 8-bit text whose first character is U+0000.
  const TFall faelle[] = {
      {"empty file", "", u"", dtAnsi},
      {"UTF-16 mark alone", B({0xFF, 0xFE}), u"", dtUnicode},
      {"LF, CR, CR LF all become CR LF", "a\nb\rc\r\nd", u"a\r\nb\r\nc\r\nd\r\n", dtAnsi},
      {"LF CR is two line breaks", "a\n\rb\r\n", u"a\r\n\r\nb\r\n", dtAnsi},
      {"CR LF throughout stays", "a\r\n\r\nb\r\n", u"a\r\n\r\nb\r\n", dtAnsi},
      {"LF first", "\na\r\n", u"\r\na\r\n", dtAnsi},
      {"CR CR LF", "a\r\r\nb\r\n", u"a\r\n\r\nb\r\n", dtAnsi},
      {"CR LF then U+0000", std::string("a\r\n\0b\r\n", 7), u"a\r\n", dtAnsi},
      {"nothing after U+0000", std::string("a\r\nb\0c\nd", 8), u"a\r\nb\r\n", dtAnsi},
      {"UTF-8 with mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", u"Grüße € 😀\r\n",
       dtUtf8},
      {"UTF-16 LE", B({0xFF, 0xFE, 'a', 0, 0xE4, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, '\n', 0}), u"aä€😀\r\n",
       dtUnicode},
      {"UTF-16 BE", B({0xFE, 0xFF, 0, 'a', 0, 0xE4, 0x20, 0xAC, 0, '\r', 0, 'b'}), u"aä€\r\nb\r\n", dtUnicode},
      {"UTF-32 LE reads as UTF-16 and ends at once", B({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}), u"", dtUnicode},
      {"UTF-32 BE reads as 8-bit text and ends at once", B({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}), u"", dtUnicode},
      {"rich text", "{\\rtf1\\ansi Gr\\'fc\\'dfe\\par zwei}", u"Grüße\r\nzwei\r\n", dtRtf},
      {"no valid rich text: plain 8-bit text", "{\\rtf1 offen\n", u"{\\rtf1 offen\r\n", dtRtf},
      {"{\\r without rtf: plain 8-bit text", "{\\r}\n", u"{\\r}\r\n", dtRtf},
  };
  TTempOrdner ordner;
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.Name);
    ordner.Datei(u"t.txt", fall.Bytes);
    TDateiTyp art = dtFehler;
    EXPECT_EQ(U8(LoadTextDatei(PlatformDatei(), ordner.Pfad() + u"t.txt", art)), U8(fall.Text));
    // The kind follows from the first bytes alone: it stays dtRtf even where the rich text was
    // refused and the content was read as plain text.
    EXPECT_EQ(art, fall.Art);
  }
}

// Without a mark: valid UTF-8 with a multi-byte sequence (as editors save
// text today) is UTF-8; everything else is 8-bit text in the system's code
// page, also where only a part is valid UTF-8.
TEST(TextDatei, TextWithoutMarkIsUtf8OnlyWhenItPlainlyIs) {
  struct TFall {
    const char* Name;
    std::string Bytes;
    std::u16string Utf8;  // empty: read as 8-bit text
  };
  // One bad sequence turns the whole file into 8-bit text. The refused rows each touch another
  // bound: C0 is no lead byte, after E0 the second byte must be at least A0, after ED at most 9F,
  // after F4 at most 8F. Pure ASCII is well-formed too but has no multi-byte sequence, so it also
  // goes through the system's code page.
  const TFall faelle[] = {
      {"UTF-8, two bytes", "S K\xC3\xBCnstler\r\nE St\xC3\xBC" "ck", u"S K\u00FCnstler\r\nE St\u00FCck\r\n"},
      {"UTF-8, three and four bytes", "\xE2\x82\xAC \xF0\x9F\x98\x80", u"\u20AC \U0001F600\r\n"},
      {"Windows-1252", "Gr\xFC\xDF" "e", u""},
      {"ASCII only", "abc", u""},
      {"UTF-8, then a lone 8-bit byte", "\xC3\xBC \xFC", u""},
      {"overlong form", "\xC0\xAF", u""},
      {"overlong three bytes", "\xE0\x80\xAF", u""},
      {"surrogate", "\xED\xA0\x80", u""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u""},
      {"cut at the end", "a\xC3", u""},
      {"continuation byte alone", "a\x80", u""},
  };
  TTempOrdner ordner;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    ordner.Datei(u"t.txt", f.Bytes);
    // The 8-bit result depends on the system's code page, so it is computed, not spelled out. This
    // checks which decoder was chosen, not the decoder itself. The added CR LF fits because none
    // of these rows contains a line break.
    const std::u16string erwartet = f.Utf8.empty() ? ProzessSystem().DecodeAnsi(f.Bytes) + u"\r\n" : f.Utf8;
    EXPECT_EQ(U8(LoadTextDatei(PlatformDatei(), ordner.Pfad() + u"t.txt")), U8(erwartet));
  }
}

TEST(TextDatei, LoadRaisesWhenTheFileCannotBeRead) {
  TTempOrdner ordner;
  ordner.Ordner(u"sub");
  for (const std::u16string name : {u"fehlt.txt", u"sub", u"fehlt\\x.txt"}) {
    SCOPED_TRACE(U8(name));
    // LiesDatei raises EInOutError; the test asks only for its base class, as the header promises
    // no more.
    EXPECT_THROW(LoadTextDatei(PlatformDatei(), ordner.Pfad() + name), EFehler);
  }
}

// Walked from the end in blocks, a file gives the lines of the whole-file
// path, whatever falls on a block border; only a UTF-16 LE file with its
// mark is read in parts no larger than a block.
TEST(TextDatei, LinesFromTheEndAreThoseOfTheWholeFile) {
  // Puts the UTF-16 LE mark before the encoded text, which is what selects reading in blocks.
  auto U = [](std::u16string_view text) { return "\xFF\xFE" + EncodeUtf16LE(text); };
  // The lengths are given because the U+0000 inside would otherwise end the literal. In nullNachCr
  // the text stops after the CR, so the LF behind the U+0000 must not be joined to it: the only
  // line is "ab".
  const std::u16string mitNull(u"ab\r\ncd\0ef\r\ngh", 14), nullZuerst(u"\0ab\r\n", 5), nullNachCr(u"ab\r\0\ncd", 7);
  const struct {
    const char* Name;
    std::string Inhalt;
    // True for content that begins with FF FE; other content is loaded whole, so the limit on read
    // size does not apply to it.
    bool InTeilen;
  } faelle[] = {
      {"null Bytes", "", false},
      {"nur die Marke", "\xFF\xFE", true},
      {"Marke und ein Byte", "\xFF\xFE" "a", true},
      {"eine Zeile ohne Bruch", U(u"abc"), true},
      {"CR LF", U(u"ab\r\ncd\r\n"), true},
      {"CR, LF, LF CR, CR CR LF", U(u"a\rb\nc\n\rd\r\r\n\ne"), true},
      {"Leerzeilen", U(u"\r\n\r\n \r\n\r\n"), true},
      {"nur Brueche", U(u"\n\r\r\n\r"), true},
      {"U+0000 in der Mitte", U(mitNull), true},
      {"U+0000 zuerst", U(nullZuerst), true},
      {"U+0000 zwischen CR und LF", U(nullNachCr), true},
      {"ungerades letztes Byte", U(u"ab\r\ncd") + "x", true},
      {"ungerades Byte nach CR", U(u"ab\r") + "\n", true},
      {"Ersatzpaare", U(u"\U0001F600\r\n\u20AC\U0001F600\U0001F600\n\U0001F600x\r\n"), true},
      {"einzelne Ersatzhaelften", U(u"\xD83D\r\n\xDE00" "a\xDE00\n\xD83D"), true},
      {"lange Zeilen", U(std::u16string(5000, u'x') + u"\r\n" + std::u16string(3001, u'y')), true},
      {"UTF-32 LE Marke", B({0xFF, 0xFE, 0, 0, 'a', 0}), true},
      {"UTF-16 BE", B({0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n', 0, 'b'}), false},
      {"UTF-8", "\xEF\xBB\xBF" "a\r\nb\xC3\xA4\rc", false},
      {"8 Bit", "a\nb\r\n\r\n", false},
      {"Rich Text", "{\\rtf1 a\\par b}", false},
  };
  const std::u16string pfad = u"C:\\L\\log.txt";
  for (const auto& f : faelle) {
    // Blocks are in bytes and halved to units, at least one: 2 and 3 give one unit, 4, 6 and 10
    // give two, three and five. With one unit per read every CR LF and every surrogate pair is
    // split; the largest block takes each file in one piece.
    for (size_t block : {2, 3, 4, 6, 10, 1 << 16}) {
      SCOPED_TRACE(std::string(f.Name) + ", Block " + std::to_string(block));
      TFakeSystem fs;
      fs.Datei(pfad, f.Inhalt);
      TStringList erwartet = SplitZeilen(LoadTextDatei(fs, pfad));
      std::reverse(erwartet.begin(), erwartet.end());
      // The load above read the whole file at once, so the record must be cleared before the walk
      // is measured.
      fs.GroessterLeseteil = 0;
      TStringList zeilen;
      // The lines are copied, as the view handed over need not outlive the call: in the block path
      // it refers to a string that is reused for the next line.
      size_t anzahl = LiesZeilenVonHinten(fs, pfad, [&](std::u16string_view z) { zeilen.emplace_back(z); }, block);
      EXPECT_EQ(zeilen, erwartet);
      EXPECT_EQ(anzahl, zeilen.size());
      if (f.InTeilen) {
        // Two bytes are the least possible limit, since the mark and a single unit are each read
        // in one piece.
        EXPECT_LE(fs.GroessterLeseteil, std::max<size_t>(block, 2));
      }
    }
  }
}

}  // namespace
