#include "rename/XoUndo.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/XoUnicode.h"
#include "XoFakeLauf.h"

namespace {
using Namen = std::vector<std::u16string>;

const std::u16string LogPfad = u"C:\\Bin\\umbenenner.log";

std::string Utf16Log(std::u16string_view text) { return "\xFF\xFE" + EncodeUtf16LE(text); }

class UndoTest : public ::testing::Test {
 protected:
  void Log(std::u16string_view text) { Fs.Datei(LogPfad, Utf16Log(text)); }
  static void Undo(TFakeLauf& l) { UndoUmbenennung(l.Stoerung, l.Einstellungen.Logdatei, l.Zaehler); }
  TFakeLauf Lauf;
  TFakeSystem& Fs = Lauf.Fs;
  TStoerung& Stoerung = Lauf.Stoerung;
};

// The system's request to stop (Ctrl+C, the window closed) ends the undo
// between two lines: the line in hand is done, the earlier ones stay.
TEST_F(UndoTest, TheSystemsStopRequestEndsTheUndoBetweenLines) {
  Fs.Datei(u"C:\\M\\b.txt", {}, faReadOnly);
  Fs.Datei(u"C:\\M\\d.txt", {}, faReadOnly);
  Fs.FlagsSperrenMove = true;
  Log(u"C:\\M\\a.txt\tC:\\M\\b.txt\r\nC:\\M\\c.txt\tC:\\M\\d.txt\r\n");
  bool stop = false;
  Lauf.Konsole.Stop = [&stop] { return stop; };
  Fs.NachMove = [&stop](std::u16string_view, std::u16string_view) { stop = true; };
  Undo(Lauf);
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"b.txt", u"c.txt"}));
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\c.txt"), faReadOnly);
  EXPECT_TRUE(Lauf.Zaehler.Abbruch);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
}

TEST_F(UndoTest, FromTheLastLineToTheFirst) {
  Lauf.Einstellungen.Ruecksetzen = true;
  Fs.Ordner(u"C:\\M\\Neu", faReadOnly);
  Fs.Datei(u"C:\\M\\Neu\\g.txt", "g", faHidden);
  Fs.Datei(u"C:\\M\\y.txt");
  Log(u"C:\\M\\x.txt\tC:\\M\\y.txt\r\nC:\\M\\Alt\tC:\\M\\Neu\r\nC:\\M\\Neu\\f.txt\tC:\\M\\Neu\\g.txt\r\n");
  std::string vorher = Fs.Inhalt(LogPfad);
  Undo(Lauf);
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\Neu\\g.txt>C:\\M\\Neu\\f.txt", u"C:\\M\\Neu>C:\\M\\Alt",
                             u"C:\\M\\y.txt>C:\\M\\x.txt"}));
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"Alt\\", u"Alt\\f.txt", u"x.txt"}));
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 1);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 2);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\Alt\\f.txt"), faHidden);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\Alt"), faDirectory | faReadOnly);
  EXPECT_EQ(Fs.Inhalt(LogPfad), vorher);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, u"");
}

TEST_F(UndoTest, FieldRuleAndSkippedLines) {
  Fs.Datei(u"C:\\M\\b");
  Fs.Datei(u"C:\\M\\d");
  Fs.Datei(u"C:\\M\\e");
  Log(u"C:\\M\\a|C:\\M\\b\r\n\r\n  \r\nnur ein Feld\r\nC:\\M\\e\tC:\\M\\e\r\n\t C:\\M\\c \t\t C:\\M\\d\tRest\r\n");
  Undo(Lauf);
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\d>C:\\M\\c", u"C:\\M\\b>C:\\M\\a"}));
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 2);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, u"");
}

TEST_F(UndoTest, EmptyOrMissingLogdatei) {
  struct TFall {
    const char* Name;
    bool Da;
    std::string Inhalt;
    std::u16string Meldung;
  };
  const std::u16string leer = u"<BEEP>\r\nDie Logdatei \"C:\\Bin\\umbenenner.log\" ist leer!\r\n";
  const TFall faelle[] = {
      {"null Bytes", true, "", leer},
      {"nur BOM", true, "\xFF\xFE", leer},
      {"nur Leerzeilen", true, Utf16Log(u"\r\n \r\n\t\r\n"), u""},
      {"fehlt", false, "", u"<BEEP>\r\nDie Logdatei \"C:\\Bin\\umbenenner.log\" konnte nicht geladen werden!\r\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    if (f.Da) lauf.Fs.Datei(LogPfad, f.Inhalt);
    Undo(lauf);
    EXPECT_EQ(lauf.Konsole.Ausgabe, f.Meldung);
    EXPECT_EQ(lauf.Fs.Aufrufe.MoveEintrag, 0);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien + lauf.Zaehler.AnzahlOrdner, 0);
  }
}

// A log that a rename run holds is still being written: the undo does not
// read it and moves nothing.
TEST_F(UndoTest, HeldLogdateiIsNotRead) {
  Log(u"C:\\M\\a\tC:\\M\\b\r\n");
  Fs.Datei(u"C:\\M\\b");
  Fs.Gehalten.insert(LogPfad);
  Undo(Lauf);
  EXPECT_EQ(Lauf.Konsole.Ausgabe,
            u"<BEEP>\r\nDie Logdatei \"C:\\Bin\\umbenenner.log\" konnte nicht geladen werden!\r\n");
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\b"));
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 0);
}

// The log is read while the walk goes on. A read that fails in the first
// pass, which looks for the text's end, comes before any move; one that
// fails later stops the walk there with the same message, the lines after
// that point undone, and is never taken for the log's start.
TEST_F(UndoTest, ReadFailureStopsTheWalkWithItsMessage) {
  constexpr int n = 3000;  // more than one block of the log
  auto lauf = [&](std::set<int> lesefehler) {
    auto l = std::make_unique<TFakeLauf>();
    std::u16string log;
    for (int i = 0; i < n; ++i) {
      log += u"C:\\M\\alt" + IntToStr(i) + u"\tC:\\M\\neu" + IntToStr(i) + u"\r\n";
      l->Fs.Datei(u"C:\\M\\neu" + IntToStr(i));
    }
    l->Fs.Datei(LogPfad, Utf16Log(log));
    for (int k : lesefehler) l->Stoerung.Einmal(TStoerArt::Teil, k);
    Undo(*l);
    return l;
  };
  const auto ohne = lauf({});
  const int lesungen = ohne->Fs.Aufrufe.Lies;
  EXPECT_EQ(ohne->Zaehler.AnzahlDateien, n);
  ASSERT_GT(lesungen, 4);
  const std::u16string meldung =
      u"<BEEP>\r\nDie Logdatei \"C:\\Bin\\umbenenner.log\" konnte nicht geladen werden!\r\n";
  {
    SCOPED_TRACE("im ersten Durchgang");
    auto l = lauf({2});
    EXPECT_EQ(l->Konsole.Ausgabe, meldung);
    EXPECT_EQ(l->Fs.Aufrufe.MoveEintrag, 0);
  }
  {
    SCOPED_TRACE("beim Block am Anfang");
    auto l = lauf({lesungen});
    EXPECT_EQ(l->Konsole.Ausgabe, meldung);
    EXPECT_GT(l->Zaehler.AnzahlDateien, 0);
    EXPECT_LT(l->Zaehler.AnzahlDateien, n);
    EXPECT_TRUE(l->Fs.Existiert(u"C:\\M\\alt" + IntToStr(n - 1)));
    EXPECT_TRUE(l->Fs.Existiert(u"C:\\M\\neu0"));
  }
}

TEST_F(UndoTest, FailedLineReportsWaitsAndGoesOn) {
  Lauf.Konsole.EingabeIstKonsole = true;
  Lauf.Konsole.Ereignisse = {TTestKonsole::TasteUnten(u'x')};
  Fs.Datei(u"C:\\M\\a", {}, faReadOnly);
  Fs.Datei(u"C:\\M\\b", {}, faReadOnly);  // the old name is taken again
  Fs.Datei(u"C:\\M\\d");
  Log(u"C:\\M\\c\tC:\\M\\d\r\nC:\\M\\a\tC:\\M\\b\r\n");
  Undo(Lauf);
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 2);  // a name taken: no second attempt
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\b"), faReadOnly);
  EXPECT_EQ(Fs.Aufrufe.SetAttribute, 0);
  EXPECT_TRUE(Lauf.Konsole.Ereignisse.empty());
  EXPECT_EQ(Lauf.Konsole.Ausgabe,
            u"<BEEP>\r\nDie Datei \"C:\\M\\b\" konnte nicht in \"a\" rückumbenannt werden, (Taste)...");
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\c"));
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
}

TEST_F(UndoTest, WithoutReadableAttributesCountsAsFolderAndWritesNothingBack) {
  Fs.FlagsSperrenMove = true;
  Fs.Datei(u"C:\\M\\b", {}, faReadOnly);
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\b");
  Log(u"C:\\M\\a\tC:\\M\\b\r\n");
  Undo(Lauf);
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\a"));
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 1);
  EXPECT_EQ(Fs.AttributSchreiben, (Namen{u"C:\\M\\b=0"}));
}

// A line whose entry is back already is passed over: no attempt, no
// message, no key wait, not counted. One whose entry is gone altogether
// still fails.
TEST_F(UndoTest, SecondUndoPassesOverWhatIsBack) {
  Fs.Datei(u"C:\\M\\b");
  Log(u"C:\\M\\a\tC:\\M\\b\r\n");
  Undo(Lauf);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
  Undo(Lauf);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
  EXPECT_EQ(Lauf.Zaehler.Fehlgeschlagen, 0);
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 1);
  EXPECT_EQ(Lauf.Konsole.Beeps, 0);

  (void)Fs.DeleteDatei(u"C:\\M\\a");
  Undo(Lauf);
  EXPECT_EQ(Lauf.Zaehler.Fehlgeschlagen, 1);
  EXPECT_EQ(Fs.Aufrufe.MoveEintrag, 1 + 1);  // the entry is gone: one attempt
  EXPECT_EQ(Lauf.Konsole.Beeps, 1);
}
}  // namespace

namespace {
// A rename never leaves its folder: a line whose paths differ in more than
// the last name is refused with its message, counted as failed, and nothing
// is tried for it; the other lines are undone.
TEST_F(UndoTest, LineThatLeavesItsFolderIsRefused) {
  const std::u16string faelle[] = {
      u"C:\\Geteilt\\beute.txt\tC:\\Privat\\geheim.txt",
      u"C:\\Privat\\x\\..\\..\\Geteilt\\beute.txt\tC:\\Privat\\geheim.txt",
      u"C:\\Privat\\a/../../Geteilt/beute.txt\tC:\\Privat\\geheim.txt",
      u"Privat\\beute.txt\tPrivat\\geheim.txt",
  };
  for (const auto& zeile : faelle) {
    SCOPED_TRACE(U8(zeile));
    TFakeLauf lauf;
    lauf.Fs.Datei(u"C:\\Privat\\geheim.txt", "geheim");
    lauf.Fs.Datei(u"C:\\M\\b");
    lauf.Fs.Datei(LogPfad, Utf16Log(u"C:\\M\\a\tC:\\M\\b\r\n" + zeile + u"\r\n"));
    Undo(lauf);
    EXPECT_EQ(lauf.Fs.Moves, (Namen{u"C:\\M\\b>C:\\M\\a"}));
    EXPECT_EQ(lauf.Zaehler.Fehlgeschlagen, 1);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, 1);
    const TLogPfade p = TeileLogZeile(zeile);
    EXPECT_EQ(lauf.Konsole.Ausgabe,
              Format(u"<BEEP>\r\nDie Datei \"%s\" liegt nicht im Ordner von \"%s\" und wird nicht rückumbenannt!\r\n",
                     {p.Neu, p.Alt}));
  }
}

// A U+0000 with text after it is reported, before anything is undone; at
// the end of the file it ends the text as before.
TEST_F(UndoTest, NulInTheMiddleIsReported) {
  for (bool mitte : {true, false}) {
    SCOPED_TRACE(mitte ? "in der Mitte" : "am Ende");
    TFakeLauf lauf;
    lauf.Fs.Datei(u"C:\\M\\b");
    lauf.Fs.Datei(u"C:\\M\\d");
    std::u16string text = u"C:\\M\\a\tC:\\M\\b\r\n";
    text += u'\0';
    text += mitte ? u"C:\\M\\c\tC:\\M\\d\r\n" : std::u16string(3, u'\0');
    lauf.Fs.Datei(LogPfad, Utf16Log(text));
    Undo(lauf);
    EXPECT_EQ(lauf.Fs.Moves.size(), mitte ? 0u : 1u);
    EXPECT_EQ(lauf.Konsole.Ausgabe.find(u"konnte nicht geladen werden!") != std::u16string::npos, mitte)
        << U8(lauf.Konsole.Ausgabe);
  }
}

// Only a plain file of the runner's is read: not a link, not another
// user's file.
TEST_F(UndoTest, OnlyTheRunnersPlainLogIsRead) {
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "Link eines anderen" : "Datei eines anderen");
    TFakeLauf lauf;
    lauf.Fs.Datei(u"C:\\M\\b");
    const std::string log = Utf16Log(u"C:\\M\\a\tC:\\M\\b\r\n");
    if (link) {
      lauf.Fs.Datei(u"C:\\Anders\\r.log", log);
      lauf.Fs.Link(LogPfad, u"C:\\Anders\\r.log", false);
    } else {
      lauf.Fs.Datei(LogPfad, log);
    }
    lauf.Fs.Fremd.insert(LogPfad);
    Undo(lauf);
    EXPECT_TRUE(lauf.Fs.Moves.empty());
    EXPECT_NE(lauf.Konsole.Ausgabe.find(u"konnte nicht geladen werden!"), std::u16string::npos);
  }
}
}  // namespace
