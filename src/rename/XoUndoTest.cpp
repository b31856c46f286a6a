#include "rename/XoUndo.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/XoUnicode.h"
#include "rename/XoTestlaufSicht.h"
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

// A line as a run writes it is taken as it stands; one with blanks at a
// field's end only when its new path exists so (a name may end in a blank
// where the system allows it), else by the field rule, as is every line
// with another number of TABs or with "|".
TEST_F(UndoTest, LineSplitTakesARunsLineAsItStands) {
  Fs.Datei(u"C:\\M\\da ");
  struct TFall {
    std::u16string Zeile, Alt, Neu;
  };
  const TFall faelle[] = {
      {u"C:\\M\\a\tC:\\M\\b", u"C:\\M\\a", u"C:\\M\\b"},
      {u"C:\\M\\a \tC:\\M\\da ", u"C:\\M\\a ", u"C:\\M\\da "},   // the new path exists so
      {u"C:\\M\\a \tC:\\M\\weg ", u"C:\\M\\a", u"C:\\M\\weg"},  // it does not: trimmed
      {u" C:\\M\\a\tC:\\M\\da ", u"C:\\M\\a", u"C:\\M\\da"},    // a blank in front is never a run's
      {u"C:\\M\\a\tC:\\M\\b\tRest", u"C:\\M\\a", u"C:\\M\\b"},
      {u"C:\\M\\a|C:\\M\\b", u"C:\\M\\a", u"C:\\M\\b"},
      {u"C:\\M\\a\tC:\\M\\b|c", u"C:\\M\\a", u"C:\\M\\b"},
      {u"\tC:\\M\\b", u"C:\\M\\b", u""},
      {u"C:\\M\\a\t", u"C:\\M\\a", u""},
      {u"C:\\M\\a", u"C:\\M\\a", u""},
  };
  TLogPfade p{u"vorher", u"vorher"};  // one for all lines, as the undo keeps it
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    TeileUndoZeile(Fs, f.Zeile, p);
    EXPECT_EQ(p.Alt, f.Alt);
    EXPECT_EQ(p.Neu, f.Neu);
  }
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
      u"C:\\M\\..\\Privat\\beute.txt\tC:\\M\\..\\Privat\\geheim.txt",  // one folder, not plain
  };
  const std::u16string gut = u"C:\\M\\a\tC:\\M\\b\r\n";
  // Undone first or last: a folder found plain for one line says nothing
  // of another line's folder.
  for (const auto& zeile : faelle)
    for (bool gutZuerst : {false, true}) {
      SCOPED_TRACE(U8(zeile) + (gutZuerst ? " (the good line undone first)" : ""));
      TFakeLauf lauf;
      lauf.Fs.Datei(u"C:\\Privat\\geheim.txt", "geheim");
      lauf.Fs.Datei(u"C:\\M\\b");
      lauf.Fs.Datei(LogPfad, Utf16Log(gutZuerst ? zeile + u"\r\n" + gut : gut + zeile + u"\r\n"));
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
// The log's end after a writer's death: zeros, and at most the one line
// that it was publishing (its first unit still zero) or taking back (zeroed
// from its first unit on); that line's move never happened. Lines after a
// U+0000 beyond that one would be lost: the log is refused.
TEST_F(UndoTest, NulInTheMiddleIsReported) {
  const struct {
    const char* fall;
    std::u16string nachNull;
    bool gemeldet;
  } faelle[] = {
      {"nur Nullen", std::u16string(3, u'\0'), false},
      {"eine Zeile ohne ihre erste Einheit", u":\\M\\c\tC:\\M\\d\r\n" + std::u16string(4, u'\0'), false},
      {"der Rest einer halb genullten Zeile", std::u16string(5, u'\0') + u"C:\\M\\d\r\n" + std::u16string(2, u'\0'),
       false},
      {"eine halb geschriebene Zeile", u":\\M\\c\tC:" + std::u16string(6, u'\0'), false},
      {"eine ganze Zeile nach der Null", u"C:\\M\\c\tC:\\M\\d\r\nC:\\M\\e\tC:\\M\\f\r\n", true},
      {"Text nach der Zeile", u":\\M\\c\tC:\\M\\d\r\n" + std::u16string(2, u'\0') + u"x", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    TFakeLauf lauf;
    lauf.Fs.Datei(u"C:\\M\\b");
    lauf.Fs.Datei(u"C:\\M\\d");
    lauf.Fs.Datei(u"C:\\M\\f");
    std::u16string text = u"C:\\M\\a\tC:\\M\\b\r\n";
    text += u'\0';
    text += f.nachNull;
    lauf.Fs.Datei(LogPfad, Utf16Log(text));
    Undo(lauf);
    EXPECT_EQ(lauf.Fs.Moves.size(), f.gemeldet ? 0u : 1u);
    EXPECT_EQ(lauf.Konsole.Ausgabe.find(u"konnte nicht geladen werden!") != std::u16string::npos, f.gemeldet)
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

namespace {
// --- The kinds of the entries from one listing per folder -------------------

// Names whose hashes share their top 32 bits: the tables must tell them
// apart by the whole hash.
uint64_t ObenGleich(std::u16string_view name) {
  uint32_t h = 2166136261u;
  for (char16_t c : name) h = (h ^ c) * 16777619u;
  return uint64_t(0x5EED5EED) << 32 | h;
}

enum class TListungsWeise { Keine, Echt, Kollision };

struct TArtFall {
  const char* Name;
  std::function<void(TFakeSystem&)> Baum;
  // The run's lines in C:\M\ before the filler (which gets the folder
  // listed), and the lines after it (subfolders, taken first).
  std::u16string Oben, Unten;
  // Someone else's change once the folder is listed (after the last filler
  // line is undone).
  std::function<void(TFakeSystem&)> NachListung;
  int32_t Dateien, Ordner, Fehlgeschlagen;  // beside the filler
};

struct TUndoBild {
  Namen Baum, Moves;
  int32_t Dateien = 0, Ordner = 0, Fehlgeschlagen = 0;
  uint32_t Fehler = 0;
  std::u16string Ausgabe;
  bool operator==(const TUndoBild&) const = default;
};

constexpr int Fueller = TUndoOrdner::Abfragen + 4;

// The undo of the case's log, or its preview; Keine: the listing fails, so
// every line asks its entry, as the undo did before it listed folders.
TUndoBild UndoBild(const TArtFall& f, bool genau, bool vorschau, TListungsWeise weise, int& listungen) {
  TFakeLauf l;
  l.Fs.GrossKleinEgal = !genau;
  f.Baum(l.Fs);
  std::u16string fueller;
  for (int i = 0; i < Fueller; ++i) {
    l.Fs.Datei(u"C:\\M\\q" + IntToStr(i));
    fueller += u"C:\\M\\p" + IntToStr(i) + u"\tC:\\M\\q" + IntToStr(i) + u"\r\n";
  }
  l.Fs.Datei(LogPfad, Utf16Log(f.Oben + fueller + f.Unten));
  if (weise == TListungsWeise::Keine) l.Stoerung.Ab(TStoerArt::Liste, 1);
  if (f.NachListung)
    l.Fs.NachMove = [&](std::u16string_view alt, std::u16string_view) {
      if (alt == u"C:\\M\\q0") f.NachListung(l.Fs);
    };
  const TUndoOrdner::THash hash = weise == TListungsWeise::Kollision ? ObenGleich : nullptr;
  if (vorschau) {
    TTestlaufSicht sicht(l.Stoerung);
    UndoUmbenennung(sicht, LogPfad, l.Zaehler, true, hash);
  } else {
    UndoUmbenennung(l.Stoerung, LogPfad, l.Zaehler, false, hash);
  }
  listungen = l.Stoerung.Aufrufe(TStoerArt::Liste);
  return {l.Fs.Baum(u"C:\\"),       l.Fs.Moves,
          l.Zaehler.AnzahlDateien,  l.Zaehler.AnzahlOrdner,
          l.Zaehler.Fehlgeschlagen, l.Zaehler.LetzterFehler,
          l.Konsole.Ausgabe};
}

// Whatever became of the entries since the run, the undo with the kinds
// from the folder's listing does what it does when every line asks its
// entry: the same moves, counts, failures and messages, also when the
// names' hashes share their top bits; and so does its preview, whose view
// answers the listing as if the moves so far had happened (and fails it
// when the folder's own listing fails).
TEST(UndoListungTest, KindsFromTheListingChangeNothingThatTheEntriesTell) {
  const TArtFall faelle[] = {
      {"moved away since the run: one back already, one gone",
       [](TFakeSystem& fs) { fs.Datei(u"C:\\M\\c"); },
       u"C:\\M\\a\tC:\\M\\b\r\nC:\\M\\c\tC:\\M\\d\r\n", u"", nullptr, 0, 0, 1},
      {"replaced by a folder, and by a file where a folder was",
       [](TFakeSystem& fs) {
         fs.Datei(u"C:\\M\\f\\inhalt");
         fs.Datei(u"C:\\M\\h");
       },
       u"C:\\M\\e\tC:\\M\\f\r\nC:\\M\\g\tC:\\M\\h\r\n", u"C:\\M\\h\\x\tC:\\M\\h\\y\r\n", nullptr, 1, 1, 1},
      {"a folder moved back whose contents were listed under its new path",
       [](TFakeSystem& fs) {
         fs.Datei(u"C:\\M\\Neu\\b");
         for (int i = 0; i < Fueller; ++i) fs.Datei(u"C:\\M\\Neu\\g" + IntToStr(i));
       },
       u"C:\\M\\Neu\\a\tC:\\M\\Neu\\b\r\nC:\\M\\Alt\tC:\\M\\Neu\r\n",
       [] {
         std::u16string s;
         for (int i = 0; i < Fueller; ++i)
           s += u"C:\\M\\Neu\\f" + IntToStr(i) + u"\tC:\\M\\Neu\\g" + IntToStr(i) + u"\r\n";
         return s;
       }(),
       nullptr, Fueller, 1, 1},
      {"names that free each other's names, and a file's name taken again by a folder",
       [](TFakeSystem& fs) {
         fs.Datei(u"C:\\M\\a");
         fs.Datei(u"C:\\M\\b");
         fs.Ordner(u"C:\\M\\T");
         fs.Datei(u"C:\\M\\X");
         fs.Datei(u"C:\\M\\K");
         fs.Ordner(u"C:\\M\\V");
       },
       u"C:\\M\\a\tC:\\M\\b\r\nC:\\M\\c\tC:\\M\\a\r\n"  // a -> b, then c -> a
       u"C:\\M\\X\tC:\\M\\T\r\nC:\\M\\Y\tC:\\M\\X\r\n"  // a folder's name to a file
       u"C:\\M\\W\tC:\\M\\K\r\nC:\\M\\K\tC:\\M\\V\r\nC:\\M\\U\tC:\\M\\K\r\n",  // K: a file, then a folder
       u"", nullptr, 4, 3, 0},
      {"a folder's name taken again by a file",
       [](TFakeSystem& fs) {
         fs.Ordner(u"C:\\M\\J");
         fs.Datei(u"C:\\M\\S");
       },
       u"C:\\M\\I\tC:\\M\\J\r\nC:\\M\\J\tC:\\M\\S\r\nC:\\M\\R\tC:\\M\\J\r\n", u"", nullptr, 2, 1, 0},
      {"links: to a folder, to a file, and one whose target is gone",
       [](TFakeSystem& fs) {
         fs.Datei(u"C:\\Z\\z.txt");
         fs.Link(u"C:\\M\\L1", u"C:\\Z", true);
         fs.Link(u"C:\\M\\L2", u"C:\\Z\\z.txt", false);
         fs.Link(u"C:\\M\\L3", u"C:\\Nirgends", false);
       },
       u"C:\\M\\k1\tC:\\M\\L1\r\nC:\\M\\k2\tC:\\M\\L2\r\nC:\\M\\k3\tC:\\M\\L3\r\n", u"", nullptr, 1, 2, 0},
      {"names in another letter case than the entries'",
       [](TFakeSystem& fs) {
         fs.Ordner(u"C:\\M\\Rr");
         fs.Datei(u"C:\\M\\Ss");
       },
       u"C:\\M\\v1\tC:\\M\\RR\r\nC:\\M\\v2\tC:\\M\\sS\r\n", u"", nullptr, -1, -1, -1},
      {"moved away by someone else once the folder is listed: one put back, one gone",
       [](TFakeSystem& fs) {
         fs.Datei(u"C:\\M\\n1");
         fs.Datei(u"C:\\M\\n2");
       },
       u"C:\\M\\m1\tC:\\M\\n1\r\nC:\\M\\m2\tC:\\M\\n2\r\n", u"",
       [](TFakeSystem& fs) {
         (void)fs.DeleteDatei(u"C:\\M\\n1");
         (void)fs.MoveEintrag(u"C:\\M\\n2", u"C:\\M\\m2");
       },
       0, 0, 1},
  };
  for (const auto& f : faelle) {
    for (bool vorschau : {false, true}) {
      // Someone else's change comes after a real move, which a preview has not.
      if (vorschau && f.NachListung) continue;
      for (bool genau : {false, true}) {
        SCOPED_TRACE(std::string(f.Name) + (genau ? ", exact names" : ", letter case alike") +
                     (vorschau ? ", preview" : ""));
        int ohne = 0, mit = 0, kollision = 0;
        const TUndoBild erwartet = UndoBild(f, genau, vorschau, TListungsWeise::Keine, ohne);
        EXPECT_EQ(UndoBild(f, genau, vorschau, TListungsWeise::Echt, mit), erwartet);
        EXPECT_EQ(UndoBild(f, genau, vorschau, TListungsWeise::Kollision, kollision), erwartet);
        EXPECT_GE(mit, 1);  // the folder was listed, and its kinds used
        if (f.Dateien < 0) continue;  // the counts depend on the letter case rule
        EXPECT_EQ(erwartet.Dateien, Fueller + f.Dateien);
        EXPECT_EQ(erwartet.Ordner, f.Ordner);
        EXPECT_EQ(erwartet.Fehlgeschlagen, vorschau ? 0 : f.Fehlgeschlagen);  // a preview fails nothing
      }
    }
  }
}

// A folder with many lines is listed once, and its lines ask no entry
// after the first few; a few lines in a big folder list nothing.
TEST(UndoListungTest, OneListingPerFolderAndNoQueryPerLine) {
  constexpr int n = 2000, ordner = 10, abfragen = TUndoOrdner::Abfragen;
  struct TFall {
    const char* Name;
    int DateiZeilen, OrdnerZeilen, JeOrdner;  // lines in C:\M\ and in each of its subfolders
    int Listungen;
  } const faelle[] = {
      {"many lines in every folder", n, ordner, 30, 1 + ordner},
      {"a few lines in a big folder and in each subfolder", abfragen, 0, abfragen, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf l;
    std::u16string log;
    for (int i = 0; i < f.OrdnerZeilen; ++i) log += u"C:\\M\\C" + IntToStr(i) + u"\tC:\\M\\D" + IntToStr(i) + u"\r\n";
    for (int i = 0; i < n; ++i) {
      l.Fs.Datei(u"C:\\M\\neu" + IntToStr(i));
      if (i < f.DateiZeilen) log += u"C:\\M\\alt" + IntToStr(i) + u"\tC:\\M\\neu" + IntToStr(i) + u"\r\n";
    }
    for (int i = 0; i < ordner; ++i)
      for (int k = 0; k < f.JeOrdner; ++k) {
        const std::u16string d = u"C:\\M\\D" + IntToStr(i) + u"\\";
        l.Fs.Datei(d + u"y" + IntToStr(k));
        log += d + u"x" + IntToStr(k) + u"\t" + d + u"y" + IntToStr(k) + u"\r\n";
      }
    l.Fs.Datei(LogPfad, Utf16Log(log));
    UndoUmbenennung(l.Stoerung, LogPfad, l.Zaehler);
    EXPECT_EQ(l.Zaehler.AnzahlDateien, f.DateiZeilen + ordner * f.JeOrdner);
    EXPECT_EQ(l.Zaehler.AnzahlOrdner, f.OrdnerZeilen);
    EXPECT_EQ(l.Zaehler.Fehlgeschlagen, 0);
    EXPECT_EQ(l.Fs.Aufrufe.ListEintraege, f.Listungen);
    // The first lines of each folder ask their entries, then none.
    int imOrdnerM = 0, gefolgt = 0;
    for (const auto& a : l.Fs.AttributLesen) {
      if (!a.starts_with(u"C:\\M\\") || !a.ends_with(u" (Link gefolgt)")) continue;
      ++gefolgt;
      imOrdnerM += a.find(u'\\', 5) == std::u16string::npos;
    }
    EXPECT_EQ(imOrdnerM, abfragen);
    EXPECT_EQ(gefolgt, abfragen * (1 + ordner));
  }
}
}  // namespace
