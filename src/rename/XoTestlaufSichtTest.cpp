#include "rename/XoTestlaufSicht.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "XoFakeLauf.h"
#include "rename/XoTestlauf.h"

namespace {
using Namen = std::vector<std::u16string>;

Namen Liste(TDateiSystem& fs, std::u16string_view suchpfad) {
  Namen namen;
  (void)fs.ListEintraege(suchpfad, [&](const TVerzeichnisEintrag& e) {
    if (e.Name != u"." && e.Name != u"..") namen.push_back(e.Name);
  });
  std::sort(namen.begin(), namen.end());
  return namen;
}

bool Da(TDateiSystem& fs, std::u16string_view pfad) { return bool(fs.GetAttribute(pfad, false)); }

// Moves that free and take each other's names, a folder moved with what is
// in it, a name that differs in letter case alone, refusals: the view
// answers as the moves had happened, and the real tree sees no write.
TEST(TestlaufSichtTest, AnswersAsIfTheMovesHadHappened) {
  TFakeLauf lauf;
  TFakeSystem& fs = lauf.Fs;  // names ignore letter case, as on Windows
  fs.Datei(u"C:\\M\\a.txt", "a");
  fs.Datei(u"C:\\M\\b.txt", "b");
  fs.Datei(u"C:\\M\\Alt\\x.txt", "x");
  fs.Ordner(u"C:\\M\\Leer");
  const auto vorher = fs.Baum(u"C:\\");
  TTestlaufSicht sicht(fs);

  EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\a.txt", u"C:\\M\\b.txt").Fehler(), WinFehler::AlreadyExists);
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\b.txt", u"C:\\M\\c.txt"));
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\a.txt", u"C:\\M\\B.txt"));  // b's name is free now
  EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\a.txt", u"C:\\M\\d.txt").Fehler(), WinFehler::FileNotFound);
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\Alt", u"C:\\M\\Neu"));
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\neu\\X.TXT", u"C:\\M\\Neu\\y.txt"));
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\Leer", u"C:\\M\\LEER"));  // itself, in other letters
  EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\c.txt", u"C:\\M\\c?.txt").Fehler(), WinFehler::InvalidName);
  EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\c.txt", u"C:\\M\\Alt\\c.txt").Fehler(), WinFehler::PathNotFound);
  EXPECT_FALSE(sicht.SetAttribute(u"C:\\M\\c.txt", 0));
  EXPECT_FALSE(sicht.DeleteDatei(u"C:\\M\\c.txt"));
  EXPECT_FALSE(sicht.OpenDateiExklusiv(u"C:\\M\\neu.log"));

  EXPECT_TRUE(Da(sicht, u"C:\\M\\b.txt"));
  EXPECT_FALSE(Da(sicht, u"C:\\M\\a.txt"));
  EXPECT_FALSE(Da(sicht, u"C:\\M\\Alt\\x.txt"));
  EXPECT_TRUE(Da(sicht, u"C:\\M\\NEU\\Y.txt"));
  EXPECT_TRUE(Da(sicht, u"C:\\M\\leer\\"));
  auto datei = sicht.OpenLeseDatei(u"C:\\M\\b.txt");
  ASSERT_TRUE(datei);
  std::string inhalt;
  ASSERT_TRUE((*datei)->Lies(0, 10, inhalt));
  EXPECT_EQ(inhalt, "a");  // the file that was a.txt

  EXPECT_EQ(Liste(sicht, u"C:\\M\\*"), (Namen{u"B.txt", u"LEER", u"Neu", u"c.txt"}));

  EXPECT_EQ(fs.Baum(u"C:\\"), vorher);
  EXPECT_TRUE(fs.Moves.empty());
  EXPECT_TRUE(fs.AttributSchreiben.empty());
  EXPECT_EQ(fs.Aufrufe.OpenDateiExklusiv + fs.Aufrufe.DeleteDatei + fs.Aufrufe.Write, 0);
}

// The walk renames in a folder only until it lists the next one: then the
// view lets go of the files moved, and keeps the folders, whose new paths
// the walk goes on to use.
TEST(TestlaufSichtTest, ForgetsTheFilesMovedOnceTheWalkListsTheNextFolder) {
  TFakeLauf lauf;
  lauf.Fs.Datei(u"C:\\M\\a.txt");
  lauf.Fs.Datei(u"C:\\M\\S\\b.txt");
  TTestlaufSicht sicht(lauf.Fs);
  ASSERT_TRUE(sicht.MoveEintrag(u"C:\\M\\a.txt", u"C:\\M\\a1.txt"));
  ASSERT_TRUE(sicht.MoveEintrag(u"C:\\M\\S", u"C:\\M\\T"));
  EXPECT_EQ(sicht.Moves(), 4u);
  EXPECT_EQ(Liste(sicht, u"C:\\M\\T\\*"), (Namen{u"b.txt"}));
  EXPECT_EQ(sicht.Moves(), 2u);
  EXPECT_TRUE(Da(sicht, u"C:\\M\\T\\b.txt"));
}

// The preview's record shows each rename that the run confirms, in the
// run's words, and writes nothing.
TEST(TestlaufSichtTest, RecordShowsEachConfirmedRename) {
  TFakeLauf lauf;
  lauf.Fs.Datei(u"C:\\M\\a.txt");
  TTestlaufSicht sicht(lauf.Fs);
  TTestlaufLog log(sicht, u"C:\\Bin\\umbenenner.log");
  EXPECT_TRUE(log.Vormerken(u"C:\\M\\a.txt\tC:\\M\\b.txt"));
  log.Zuruecknehmen();
  EXPECT_TRUE(log.Vormerken(u"C:\\M\\a.txt\tC:\\M\\c.txt"));
  EXPECT_TRUE(log.Bestaetigen());
  EXPECT_EQ(log.Umbenennungen(), 1);
  EXPECT_EQ(lauf.Konsole.Ausgabe, u"\"C:\\M\\a.txt\" -> \"c.txt\"\r\n");
  EXPECT_FALSE(lauf.Fs.Existiert(u"C:\\Bin\\umbenenner.log.neu"));
}
}  // namespace
