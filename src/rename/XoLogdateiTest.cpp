#include "XoLogdatei.h"

#include <gtest/gtest.h>

#include "../program/XoLaufdaten.h"
#include "../replace/XoTextDatei.h"
#include "XoFakeSystem.h"
#include "XoRename.h"

namespace {
using Namen = std::vector<std::u16string>;

std::string Utf16(std::u16string_view text) {
  std::string b;
  for (char16_t c : text) {
    b += char(c & 0xFF);
    b += char(c >> 8);
  }
  return b;
}

const std::string Bom = "\xFF\xFE";
const std::u16string LogPfad = u"C:\\Bin\\umbenenner.log";
const std::u16string Speichere = u"Speichere Logdatei \"C:\\Bin\\umbenenner.log\"...";

class LogdateiTest : public ::testing::Test {
 protected:
  LogdateiTest() {
    Lauf.Paar(u"_x", u"_y");
    for (auto n : {u"a_x.txt", u"b_x.txt", u"c_x.txt"}) Fs.Datei(std::u16string(u"C:\\M\\") + n);
  }
  static std::string Zeile(char16_t c) {
    return Utf16(Format(u"C:\\M\\%s_x.txt\tC:\\M\\%s_y.txt\r\n", {std::u16string(1, c), std::u16string(1, c)}));
  }
  void Rename(const char16_t* name) { RenameEintrag(u"C:\\M\\", name, false); }

  TFakeLauf Lauf;
  TFakeSystem& Fs = Lauf.Fs;
};

TEST_F(LogdateiTest, BytesEinerUmbenennung) {
  Fs.Datei(u"D:\\M\\a.txt");
  Lauf.Ersetz = {u"a", u"b"};
  RenameEintrag(u"D:\\M\\", u"a.txt", false);
  SaveLogdatei();
  std::string erwartet = Bom + Utf16(u"D:\\M\\a.txt\tD:\\M\\b.txt") + std::string("\x0D\x00\x0A\x00", 4);
  EXPECT_EQ(Fs.Inhalt(LogPfad), erwartet);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
}

TEST_F(LogdateiTest, JedeZeileStehtVorIhremVersuchInDerDatei) {
  std::vector<std::string> vorDemVersuch;
  Fs.VorMove = [&](std::u16string_view, std::u16string_view) { vorDemVersuch.push_back(Fs.Inhalt(LogPfad)); };
  Fs.Datei(LogPfad, "alt");
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  EXPECT_EQ(vorDemVersuch, (std::vector<std::string>{Bom + Zeile('a'), Bom + Zeile('a') + Zeile('b')}));
  EXPECT_EQ(Fs.Aufrufe.CreateDatei, 1);
  SaveLogdatei();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('b'));
  EXPECT_EQ(Fs.Aufrufe.CreateDatei, 1);  // complete already: closed, not written again
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
}

TEST_F(LogdateiTest, ZeileEinesGescheitertenVersuchsWirdZurueckgenommen) {
  Fs.MoveFehler.insert(u"C:\\M\\b_x.txt");
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a'));
  Rename(u"c_x.txt");
  SaveLogdatei();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('c'));
  EXPECT_EQ(Lauf.Log.size(), 2u);
}

TEST_F(LogdateiTest, LaufOhneUmbenennungLaesstDieAlteLogdatei) {
  struct TFall {
    const char* Name;
    bool Vorher;
    std::string Inhalt;
    bool Versuch;  // a rename is tried and fails
  };
  const TFall faelle[] = {
      {"alte Logdatei, kein Versuch", true, Bom + Zeile('q'), false},
      {"alte Logdatei, gescheiterter Versuch", true, Bom + Zeile('q'), true},
      {"leere Logdatei, kein Versuch", true, "", false},
      {"leere Logdatei, gescheiterter Versuch", true, "", true},
      {"keine Logdatei, kein Versuch", false, "", false},
      {"keine Logdatei, gescheiterter Versuch", false, "", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Fs.MoveFehler.insert(u"C:\\M\\a_x.txt");
    if (f.Vorher) lauf.Fs.Datei(LogPfad, f.Inhalt);
    if (f.Versuch) RenameEintrag(u"C:\\M\\", u"a_x.txt", false);
    lauf.Konsole.Ausgabe.clear();
    SaveLogdatei();
    bool bleibt = f.Vorher && !f.Inhalt.empty();
    EXPECT_EQ(lauf.Fs.Existiert(LogPfad), bleibt);
    if (bleibt) {
      EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), f.Inhalt);
    }
    EXPECT_EQ(lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
  }
}

TEST_F(LogdateiTest, AuchOhneKonsoleBleibtDieAlteLogdatei) {
  Fs.Datei(LogPfad, "alt");
  Fs.MoveFehler.insert(u"C:\\M\\a_x.txt");
  Rename(u"a_x.txt");
  Fs.AusgabeFehler = true;
  EXPECT_THROW(SaveLogdatei(), EFehler);
  EXPECT_EQ(Fs.Inhalt(LogPfad), "alt");
}

TEST_F(LogdateiTest, NichtAnlegbareLogdateiHaeltDieUmbenennungNichtAuf) {
  Logdatei = u"C:\\Fehlt\\l.log";
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  EXPECT_EQ(AnzahlDateien, 2);
  EXPECT_EQ(Lauf.Log.size(), 2u);
  SaveLogdatei();
  EXPECT_EQ(Lauf.Konsole.Ausgabe,
            u"Speichere Logdatei \"C:\\Fehlt\\l.log\"...<BEEP>Fehler!\r\n"
            u"Die Logdatei \"C:\\Fehlt\\l.log\" konnte nicht erstellt werden!\r\n");
}

TEST_F(LogdateiTest, SchreibfehlerMittenInDerZeile) {
  // Write 1 is the byte-order mark, write 3 the line of b: half of it lands.
  Fs.WriteFehler = {3};
  Fs.WriteTeil = 7;
  Fs.VorMove = [&](std::u16string_view alt, std::u16string_view) {
    if (alt == u"C:\\M\\c_x.txt") {
      EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a'));  // cut back to whole lines
    }
  };
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  Rename(u"c_x.txt");
  EXPECT_EQ(AnzahlDateien, 3);
  EXPECT_EQ(Fs.Aufrufe.Write, 3);  // nothing more is written ahead
  SaveLogdatei();                 // the save after the walk writes it whole
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('b') + Zeile('c'));
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
}

TEST_F(LogdateiTest, ZuruecknehmenScheitertDannWirdNeuGeschrieben) {
  Fs.MoveFehler.insert(u"C:\\M\\b_x.txt");
  Fs.TruncateFehler = {1};
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  Rename(u"c_x.txt");
  SaveLogdatei();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('c'));
}

TEST_F(LogdateiTest, UnlesbareAlteLogdateiWirdNichtVorabUeberschrieben) {
  Fs.Datei(LogPfad, "alt");
  Fs.LeseFehler.insert(LogPfad);
  Fs.MoveFehler.insert(u"C:\\M\\b_x.txt");
  Rename(u"b_x.txt");
  EXPECT_EQ(Fs.Inhalt(LogPfad), "alt");
  Rename(u"a_x.txt");
  EXPECT_EQ(Fs.Inhalt(LogPfad), "alt");
  SaveLogdatei();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a'));
}

TEST_F(LogdateiTest, ZeilenAusDemSpeicherOhneVorabDatei) {
  Lauf.Log = {u"C:\\a\tC:\\b", u"C:\\\u00e4\tC:\\\U0001F600"};
  SaveLogdatei();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Utf16(u"C:\\a\tC:\\b\r\nC:\\\u00e4\tC:\\\U0001F600\r\n"));
}

TEST(LogZeile, KodiertWieDieTextdatei) {
  for (std::u16string z : {u"C:\\a\tC:\\b", u"C:\\\u00e4\tC:\\\U0001F600", u"a\rb", u"a\nb", u"a\r\nb", u"a\n\rb",
                           u"a\r", u""}) {
    SCOPED_TRACE(U8(z));
    EXPECT_EQ(Bom + EncodeLogZeile(z), EncodeTextDatei(z + u"\r\n", dtUnicode));
  }
}

TEST(LogZeile, FelderNachDerFeldregel) {
  struct TFall {
    std::u16string Zeile, Feld1, Feld2;
  };
  const TFall faelle[] = {
      {u"D:\\M\\a.txt\tD:\\M\\b.txt", u"D:\\M\\a.txt", u"D:\\M\\b.txt"},
      {u"D:\\M\\a.txt|D:\\M\\b.txt", u"D:\\M\\a.txt", u"D:\\M\\b.txt"},
      {u"\tD:\\M\\a.txt\t\tD:\\M\\b.txt", u"D:\\M\\a.txt", u"D:\\M\\b.txt"},
      {u"  D:\\M\\a b.txt  \t D:\\M\\c.txt \tRest", u"D:\\M\\a b.txt", u"D:\\M\\c.txt"},
      {u"C:\\\u65e5\u672c\tC:\\\u0645", u"C:\\\u65e5\u672c", u"C:\\\u0645"},
      {u"D:\\M\\a.txt", u"D:\\M\\a.txt", u""},
      {u"a\t \tb", u"a", u""},
      {u"", u"", u""},
      {u"\t|\t", u"", u""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    EXPECT_EQ(GetLogFeld(f.Zeile, 1), f.Feld1);
    EXPECT_EQ(GetLogFeld(f.Zeile, 2), f.Feld2);
    std::u16string f1 = u"x", f2 = u"y";
    TeileLogZeile(f.Zeile, f1, f2);
    EXPECT_EQ(f1, f.Feld1);
    EXPECT_EQ(f2, f.Feld2);
  }
  EXPECT_EQ(GetLogFeld(u"a|b|c", 3), u"c");
  EXPECT_EQ(GetLogFeld(u"a|b|c", 4), u"");
}
}  // namespace
