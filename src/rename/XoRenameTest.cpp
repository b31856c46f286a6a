#include "rename/XoRename.h"

#include <gtest/gtest.h>

#include "XoFakeLauf.h"

namespace {
using Namen = std::vector<std::u16string>;

const std::u16string Fehlschlag = u"<BEEP>\r\nDie Datei \"C:\\M\\a_x.txt\" konnte nicht in \"%s\" umbenannt werden, (Taste)...";

class RenameTest : public ::testing::Test {
 protected:
  RenameTest() {
    Lauf.Paar(u"_x", u"_y");
    Fs.Datei(u"C:\\M\\a_x.txt", "inhalt", faReadOnly | faHidden);
  }
  TFakeLauf Lauf;
  TFakeSystem& Fs = Lauf.Fs;
  TStoerung& Stoerung = Lauf.Stoerung;
};

TEST_F(RenameTest, OnlyTheChosenKindIsRenamed) {
  struct TFall {
    int32_t Bereich;
    bool IstOrdner, Umbenannt;
  };
  const TFall faelle[] = {{1, false, true}, {1, true, false}, {2, false, false},
                          {2, true, true},  {3, false, true}, {3, true, true}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.Bereich << " " << f.IstOrdner);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Einstellungen.Bereich = f.Bereich;
    TRenameLauf& r = lauf.Lauf();
    lauf.Fs.Aufrufe = {};
    RenameEintrag(r, u"C:\\M\\", u"a_x.txt", f.IstOrdner);
    EXPECT_EQ(lauf.Fs.Existiert(u"C:\\M\\a_y.txt"), f.Umbenannt);
    EXPECT_EQ(lauf.Zaehler.AnzahlOrdner, f.Umbenannt && f.IstOrdner ? 1 : 0);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, f.Umbenannt && !f.IstOrdner ? 1 : 0);
    if (!f.Umbenannt) {
      EXPECT_EQ(lauf.Fs.Aufrufe.GetAttribute, 0);  // the builder was not asked
    }
  }
}

TEST_F(RenameTest, SameNameStaysWhollyUntouched) {
  Fs.Datei(u"C:\\M\\ohne.txt", {}, faReadOnly);
  Lauf.Protokoll();
  Fs.Aufrufe = {};
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"ohne.txt", false);
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag + Fs.Aufrufe.SetAttribute, 0);
  EXPECT_TRUE(Lauf.LogZeilen().empty());
  EXPECT_EQ(Lauf.Konsole.Ausgabe, u"");
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 0);
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u".", true);
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"..", true);
  EXPECT_EQ(Fs.Aufrufe.GetAttribute, 0);
}

TEST_F(RenameTest, AttributesAreKept) {
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\a_y.txt"), faReadOnly | faHidden);
  EXPECT_EQ(Fs.Inhalt(u"C:\\M\\a_y.txt"), "inhalt");
  EXPECT_EQ(Fs.AttributSchreiben, (Namen{u"C:\\M\\a_x.txt=0", u"C:\\M\\a_y.txt=3"}));
  EXPECT_EQ(Lauf.LogZeilen(), (Namen{u"C:\\M\\a_x.txt\tC:\\M\\a_y.txt"}));
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, u"");
}

TEST_F(RenameTest, WithoutClearableAttributesNothingIsWritten) {
  Fs.Datei(u"C:\\M\\n_x.txt", {}, 0);
  Fs.Ordner(u"C:\\M\\o_x");
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"n_x.txt", false);
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"o_x", true);
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"a_x.txt", u"n_y.txt", u"o_y\\"}));
  EXPECT_EQ(Fs.Aufrufe.SetAttribute, 0);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\n_y.txt"), faNormal);
}

TEST_F(RenameTest, FailureAfter101AttemptsWithMessageAndKey) {
  Fs.Datei(u"C:\\M\\b_x.txt");
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\a_x.txt");
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\b_x.txt");
  Lauf.Konsole.EingabeIstKonsole = true;
  Lauf.Konsole.Ereignisse = {TTestKonsole::TasteUnten(u'j'), TTestKonsole::TasteUnten(u'k'),
                             TTestKonsole::TasteUnten(u'l')};
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
  EXPECT_EQ(Stoerung.Aufrufe(TStoerArt::Move), 101);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\a_x.txt"), faReadOnly | faHidden);  // put back
  EXPECT_EQ(Lauf.Konsole.Ereignisse.size(), 2u);                        // one key taken
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"b_x.txt", true);
  EXPECT_EQ(Lauf.Konsole.Ereignisse.size(), 1u);
  // Each message begins with a line end of its own and ends without one.
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Format(Fehlschlag, {u"a_y.txt"}) +
                                      u"<BEEP>\r\nDie Datei \"C:\\M\\b_x.txt\" konnte nicht in \"b_y.txt\" "
                                      u"umbenannt werden, (Taste)...");
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien + Lauf.Zaehler.AnzahlOrdner, 0);
  EXPECT_TRUE(Lauf.LogZeilen().empty());
}

TEST_F(RenameTest, ForbiddenCharactersFailAtTheSystem) {
  Lauf.Ersetz = {u"_x", u"?"};
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 101);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Format(Fehlschlag, {u"a?.txt"}));
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\a_x.txt"));
}

// A new name with a path character, or one that the system cannot give
// (here "aNUL.txt"), fails before anything is touched.
TEST_F(RenameTest, ImpossibleNewNameIsNeverMoved) {
  Fs.Ordner(u"C:\\M\\a");
  Fs.NeuVerboten.insert(u"C:\\M\\aNUL.txt");
  for (std::u16string z : {u"\\", u"/", u":", u"NUL"}) {
    SCOPED_TRACE(U8(z));
    Lauf.Ersetz = {u"_x", z};
    Lauf.Konsole.Ausgabe.clear();
    Fs.Aufrufe = {};
    RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
    EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 0);
    EXPECT_EQ(Fs.Aufrufe.SetAttribute, 0);
    EXPECT_EQ(Lauf.Konsole.Ausgabe, Format(Fehlschlag, {u"a" + z + u".txt"}));
    EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"a\\", u"a_x.txt"}));
    EXPECT_TRUE(Lauf.LogZeilen().empty());
  }
}

TEST_F(RenameTest, WithoutReadableAttributesNothingIsWrittenBack) {
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\a_x.txt");
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\a_y.txt"));
  Fs.Datei(u"C:\\M\\b_x.txt");
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\b_x.txt");
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\b_x.txt");
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"b_x.txt", false);
  EXPECT_EQ(Fs.AttributSchreiben, (Namen{u"C:\\M\\a_x.txt=0", u"C:\\M\\b_x.txt=0"}));
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
}
}  // namespace
