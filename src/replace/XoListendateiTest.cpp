/*
 * Writes list files into a temporary folder, loads them with LoadListendatei and compares the
 * result with the expected pairs or the exact console text. The list is flat, with a search string
 * at each even index and its replacement after it. Cases in a loop share one fixture, so console
 * text, list and path carry over from case to case unless a test resets them. One test hands the
 * loaded list to TNamensBauer to check the names that the pairs produce.
 */
#include "replace/XoListendatei.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"
#include "XoTestdaten.h"
#include "platform/XoPlatform.h"
#include "replace/XoNeuerName.h"
#include "replace/XoTextDatei.h"

namespace {

// The list file of a run.
class Listendatei_ : public testing::Test {
 protected:
  void SetUp() override { Listendatei = FOrdner.Pfad() + u"liste.dat"; }
  // Writes to the same file name that SetUp puts into Listendatei. Loops rely on each call
  // replacing the bytes of the case before.
  bool Lade(const std::string& bytes) {
    FOrdner.Datei(u"liste.dat", bytes);
    return LoadListendatei(PlatformDatei(), Listendatei, FListe);
  }
  std::string Ausgabe() const { return U8(FKonsole.Ausgabe); }
  // Fits only patterns whose single %s is the path; the message with a line number needs two
  // arguments.
  std::string Meldung(const std::u16string& muster) const { return U8(Format(muster, {Listendatei})); }

  TTempOrdner FOrdner;
  TTestKonsole FKonsole;
  TStringList FListe;
  std::u16string Listendatei;
};

std::string Utf8Mit(std::u16string_view text) { return "\xEF\xBB\xBF" + U16ToUtf8(text); }
std::string Utf16LE(std::u16string_view text) { return "\xFF\xFE" + EncodeUtf16LE(text); }
std::string Utf16BE(std::u16string_view text) {
  std::string le = Utf16LE(text);
  // The byte order mark is swapped along with the text: FF FE becomes FE FF, and "S" turns from 53
  // 00 into 00 53.
  for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return le;
}

// A list with all the freedoms of the format, and what it yields.
const std::u16string Beispiel =
    u"S \"The \r\nE \r\n\r\n   s _\r\ne  \r\nS \"\r\nE #\r\nS live\"\r\nE (Live)\r\n";
// A replacement takes over the anchors of its search string: "#" after a lone quote gets one on
// both sides. An empty replacement stays empty.
const TStringList BeispielPaare = {u"\"The ", u"", u"_", u" ", u"\"", u"\"#\"", u"live\"", u"(Live)\""};

TEST_F(Listendatei_, TheExampleInEveryEncoding) {
  const std::pair<const char*, std::string> faelle[] = {
      {"8-bit", U16ToUtf8(Beispiel)},  // ASCII only: the same bytes in every code page
      {"UTF-8", Utf8Mit(Beispiel)},
      {"UTF-16 LE", Utf16LE(Beispiel)},
      {"UTF-16 BE", Utf16BE(Beispiel)},
      {"LF only", "S \"The \nE \n\n   s _\ne  \nS \"\nE #\nS live\"\nE (Live)"},
      {"rich text", LiesTestdaten("libreoffice-beispiel.rtf")},
  };
  for (const auto& [name, bytes] : faelle) {
    SCOPED_TRACE(name);
    // The stale entry makes the comparison fail if loading appends instead of replacing.
    FListe = {u"alt"};
    ASSERT_TRUE(Lade(bytes));
    EXPECT_EQ(FListe, BeispielPaare);
  }
  EXPECT_EQ(Ausgabe(), "");
}

TEST_F(Listendatei_, TheExampleRenamesAsIntended) {
  ASSERT_TRUE(Lade(LiesTestdaten("libreoffice-beispiel.rtf")));
  TNamensBauer bauer(FListe, false);
  // In the first name, removing "The " also takes the start anchor, so the lone quote matches only
  // at the end and a single # appears. The second name keeps both anchors and gets # on both
  // sides.
  const std::pair<std::u16string, std::u16string> namen[] = {
      {u"The best_of_live.mp3", u"best of (Live)#.mp3"},
      {u"Best_of_live.mp3", u"#Best of (Live)#.mp3"},
  };
  for (const auto& [alt, neu] : namen) {
    EXPECT_EQ(U8(bauer.MakeNeuerName(PlatformDatei(), FOrdner.Pfad(), alt).NeuerName), U8(neu));
  }
}

TEST_F(Listendatei_, CharactersOfAnyScriptFromRichText) {
  ASSERT_TRUE(Lade(LiesTestdaten("libreoffice-umlaute.rtf")));
  const TStringList erwartet = {u"Grüße", u"Größe €", u"\"Straße", u"\"Ωμέγα Привет 😀 „zitiert“"};
  EXPECT_EQ(FListe, erwartet);
}

// Just one space after the tag is dropped; further blanks and tabs belong to the value. Anchors
// are completed per side and never doubled.
TEST_F(Listendatei_, ValuesAndAnchors) {
  const std::pair<std::u16string, TStringList> faelle[] = {
      {u"S\nE", {u"", u""}},
      {u"S \tx\nE y", {u"\tx", u"y"}},
      {u"S abc \nE  d ", {u"abc ", u" d "}},
      {u"  s a\n e b", {u"a", u"b"}},
      {u"S \"a\nE b", {u"\"a", u"\"b"}},
      {u"S a\"\nE b", {u"a\"", u"b\""}},
      {u"S \"a\"\nE \"b", {u"\"a\"", u"\"b\""}},
      {u"S \"\nE \"", {u"\"", u"\""}},
      {u"S \"a\nE", {u"\"a", u""}},
      {u"S\nE b", {u"", u"b"}},
      {u"S a\nE b\"\"", {u"a", u"b\"\""}},
      {u"S a\r\n\t \r\nE b\r\n  \r\n", {u"a", u"b"}},
  };
  for (const auto& [text, paare] : faelle) {
    SCOPED_TRACE(U8(text));
    ASSERT_TRUE(Lade(Utf8Mit(text)));
    EXPECT_EQ(FListe, paare);
  }
}

TEST_F(Listendatei_, FaultsAreReportedWithTheirLine) {
  const std::u16string zeilenFehler = u"<BEEP>In Zeile %s der Listendatei \"%s\" ist ein Fehler!\r\n";
  const std::u16string keineDaten = u"<BEEP>Keine Ersetzungsdaten in der Listendatei \"%s\" gefunden!\r\n";
  const std::u16string keinErsatz = u"<BEEP>Letzter Ersetzungsstring in der Listendatei \"%s\" nicht gefunden!\r\n";
  struct TFall {
    const char* Name;
    std::string Bytes;
    std::u16string Muster;
    std::u16string Zeile;
  };
  // Zeile stays empty for messages without a line number. In the thousands case 1231 blank lines
  // put S on 1232, E on 1233 and X on 1234. The UTF-32 bytes need an explicit length because they
  // contain zeros.
  const TFall faelle[] = {
      {"E where S is expected, blank lines counted", "S a\r\nE b\r\n\r\n\r\nE c\r\n", zeilenFehler, u"5"},
      {"first tag line an E", "\r\nE a\r\nS b\r\n", zeilenFehler, u"2"},
      {"two S in a row", "S a\nS b\nE c\n", zeilenFehler, u"2"},
      {"tab after the tag", "S\ta\nE b\n", zeilenFehler, u"1"},
      {"tab before the tag", "S a\n\tE b\n", zeilenFehler, u"2"},
      {"two letters", "S a\nEE b\n", zeilenFehler, u"2"},
      {"another letter", "X a\n", zeilenFehler, u"1"},
      {"line number grouped by thousands", std::string(1231, '\n') + "S a\nE b\nX\n", zeilenFehler, u"1.234"},
      {"empty file", "", keineDaten, u""},
      {"only blank lines", " \r\n\t\r\n\r\n", keineDaten, u""},
      {"UTF-32 reads as empty", std::string("\xFF\xFE\0\0S\0\0\0", 8), keineDaten, u""},
      {"last S without E", "S a\nE b\nS c\n\n\n", keinErsatz, u""},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.Name);
    // The whole output is compared, so text from the previous case must go.
    FKonsole.Ausgabe.clear();
    EXPECT_FALSE(Lade(fall.Bytes));
    std::u16string erwartet =
        fall.Zeile.empty() ? Format(fall.Muster, {Listendatei}) : Format(fall.Muster, {fall.Zeile, Listendatei});
    EXPECT_EQ(Ausgabe(), U8(erwartet));
  }
}

TEST_F(Listendatei_, AFileThatCannotBeLoaded) {
  const std::u16string namen[] = {u"fehlt.dat", u"ordner"};
  FOrdner.Ordner(u"ordner");
  for (const auto& name : namen) {
    SCOPED_TRACE(U8(name));
    FKonsole.Ausgabe.clear();
    Listendatei = FOrdner.Pfad() + name;
    // Calls the loader directly, since Lade would create a readable file first. A missing file and
    // a folder must give the same message.
    EXPECT_FALSE(LoadListendatei(PlatformDatei(), Listendatei, FListe));
    EXPECT_EQ(Ausgabe(), Meldung(u"<BEEP>\r\nDie Listendatei \"%s\" konnte nicht geladen werden!\r\n"));
  }
}

}  // namespace
