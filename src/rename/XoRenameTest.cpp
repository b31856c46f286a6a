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

// The move comes first: the flags are cleared only when the system refuses
// it for access, so that a run killed at any moment leaves every other entry
// with its flags (a read-only file can be renamed on NTFS).
TEST_F(RenameTest, AttributesAreKept) {
  struct TFall {
    const char* Name;
    bool Gesperrt;
    Namen Schreiben;
  };
  const TFall faelle[] = {{"move allowed", false, {}},
                          {"move refused for the flags", true, {u"C:\\M\\a_x.txt=0", u"C:\\M\\a_y.txt=3"}}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt", "inhalt", faReadOnly | faHidden);
    lauf.Fs.FlagsSperrenMove = f.Gesperrt;
    RenameEintrag(lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
    EXPECT_EQ(lauf.Fs.Attribute(u"C:\\M\\a_y.txt"), faReadOnly | faHidden);
    EXPECT_EQ(lauf.Fs.Inhalt(u"C:\\M\\a_y.txt"), "inhalt");
    EXPECT_EQ(lauf.Fs.AttributSchreiben, f.Schreiben);
    EXPECT_EQ(lauf.LogZeilen(), (Namen{u"C:\\M\\a_x.txt\tC:\\M\\a_y.txt"}));
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, 1);
    EXPECT_EQ(lauf.Konsole.Ausgabe, u"");
    EXPECT_EQ(lauf.Prozess.Gewartet, 0u);
  }
}

// A kill right after any move leaves the flags as they were: at every
// moment between the calls of a run over flagged files, each entry that
// the system lets move without a clear has its flags.
TEST_F(RenameTest, NoMomentOfARunLeavesAnUnrefusedEntryWithoutItsFlags) {
  Fs.Datei(u"C:\\M\\b_x.txt", {}, faReadOnly);
  Fs.Datei(u"C:\\M\\c_x.txt", {}, faReadOnly | faSysFile);
  bool ohne = false;
  auto pruefe = [&](std::u16string_view, std::u16string_view) {
    for (auto name : Fs.Namen(u"C:\\M\\"))
      ohne = ohne || !(Fs.Attribute(u"C:\\M\\" + name) & faReadOnly);
  };
  Fs.VorMove = pruefe;
  Fs.NachMove = pruefe;
  for (auto name : {u"a_x.txt", u"b_x.txt", u"c_x.txt"}) RenameEintrag(Lauf.Lauf(), u"C:\\M\\", name, false);
  EXPECT_FALSE(ohne);
  EXPECT_EQ(Fs.Aufrufe.SetAttribute, 0);
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"a_y.txt", u"b_y.txt", u"c_y.txt"}));
}

// Held or refused: the attempts pause, about two seconds in all, and a hold
// that ends within them ends the failure. A cause that cannot pass ends the
// attempts at the first.
TEST_F(RenameTest, AttemptsPauseOnlyWhileTheCauseCanPass) {
  struct TFall {
    const char* Name;
    int Fehlversuche;  // of the move, from the first on (101: all)
    std::u16string Ersatz;
    int Versuche;
    bool Umbenannt;
    uint64_t MinWarten, MaxWarten;
  };
  const TFall faelle[] = {
      {"held for a while", 40, u"_y", 41, true, 300, 700},
      {"held throughout", 101, u"_y", 101, false, 1800, 2200},
      {"invalid name", 0, u"?", 1, false, 0, 0},
      {"name taken meanwhile", 0, u"_t", 1, false, 0, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Paar(u"_x", f.Ersatz);
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Fs.VorMove = [&](std::u16string_view, std::u16string_view neu) {
      if (neu.ends_with(u"a_t.txt") && !lauf.Fs.Existiert(neu)) lauf.Fs.Datei(neu);
    };
    lauf.Konsole.EingabeIstKonsole = true;
    lauf.Konsole.Ereignisse = {TTestKonsole::TasteUnten(u'j')};
    for (int n = 1; n <= f.Fehlversuche; ++n) lauf.Stoerung.Einmal(TStoerArt::Move, n);
    RenameEintrag(lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
    EXPECT_EQ(lauf.Stoerung.Aufrufe(TStoerArt::Move), f.Versuche);
    EXPECT_EQ(lauf.Fs.Existiert(u"C:\\M\\a_x.txt"), !f.Umbenannt);
    EXPECT_GE(lauf.Prozess.Gewartet, f.MinWarten);
    EXPECT_LE(lauf.Prozess.Gewartet, f.MaxWarten);
    EXPECT_EQ(lauf.Konsole.Ereignisse.empty(), !f.Umbenannt) << "the key wait of the message";
  }
}

// "abc.txt" to "ABC.txt" where names ignore case: the entry itself does not
// take its new name, so it is not numbered.
TEST_F(RenameTest, CaseOnlyRenameIsNotNumbered) {
  Fs.Datei(u"C:\\M\\abc.txt");
  Fs.Datei(u"C:\\M\\abd.txt");
  Fs.Datei(u"C:\\M\\ABD.txt.bak");
  Lauf.Ersetz = {u"ab", u"AB"};
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"abc.txt", false);
  EXPECT_EQ(Lauf.LogZeilen(), (Namen{u"C:\\M\\abc.txt\tC:\\M\\ABc.txt"}));
  EXPECT_EQ(Fs.Namen(u"C:\\M\\"), (Namen{u"a_x.txt", u"ABc.txt", u"abd.txt", u"ABD.txt.bak"}));
  // Another entry whose name differs in case alone still takes the name.
  Lauf.Ersetz = {u"abd", u"ABC"};
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"abd.txt", false);
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\ABC(1).txt"));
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
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\a_x.txt"), faReadOnly | faHidden);
  EXPECT_EQ(Fs.Aufrufe.SetAttribute, 0);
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
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 1);  // no later attempt could pass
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
  Fs.FlagsSperrenMove = true;
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\a_x.txt");
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\a_y.txt"));
  Fs.Datei(u"C:\\M\\b_x.txt");
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\b_x.txt");
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\b_x.txt");
  RenameEintrag(Lauf.Lauf(), u"C:\\M\\", u"b_x.txt", false);
  EXPECT_EQ(Fs.AttributSchreiben, (Namen{u"C:\\M\\a_x.txt=0"}));  // b_x: held, not refused for access
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
}
}  // namespace
