#include "rename/XoLogdatei.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/XoUnicode.h"
#include "replace/XoTextDatei.h"
#include "XoFakeLauf.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"

namespace {
using Namen = std::vector<std::u16string>;

const std::string Bom = "\xFF\xFE";
const std::u16string LogPfad = u"C:\\Bin\\umbenenner.log";
const std::u16string SeitenPfad = LogPfad + u".neu";
const std::u16string Speichere = u"Speichere Logdatei \"C:\\Bin\\umbenenner.log\"...";

class LogdateiTest : public ::testing::Test {
 protected:
  LogdateiTest() {
    Lauf.Paar(u"_x", u"_y");
    for (auto n : {u"a_x.txt", u"b_x.txt", u"c_x.txt"}) Fs.Datei(std::u16string(u"C:\\M\\") + n);
  }
  static std::string Zeile(char16_t c) {
    return EncodeUtf16LE(Format(u"C:\\M\\%s_x.txt\tC:\\M\\%s_y.txt\r\n", {std::u16string(1, c), std::u16string(1, c)}));
  }
  void Rename(const char16_t* name) { RenameEintrag(Lauf.Lauf(), u"C:\\M\\", name, false); }
  void Speichern() { SaveLogdatei(Lauf.Protokoll(), Lauf.Einstellungen.Logdatei); }

  TFakeLauf Lauf;
  TFakeSystem& Fs = Lauf.Fs;
  TStoerung& Stoerung = Lauf.Stoerung;
};

TEST_F(LogdateiTest, BytesOfARename) {
  Fs.Datei(u"D:\\M\\a.txt");
  Lauf.Ersetz = {u"a", u"b"};
  RenameEintrag(Lauf.Lauf(), u"D:\\M\\", u"a.txt", false);
  Speichern();
  std::string erwartet = Bom + EncodeUtf16LE(u"D:\\M\\a.txt\tD:\\M\\b.txt") + std::string("\x0D\x00\x0A\x00", 4);
  EXPECT_EQ(Fs.Inhalt(LogPfad), erwartet);
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
}

TEST_F(LogdateiTest, EveryLineIsInTheFileBeforeItsAttempt) {
  // Before the first move the line is in the side file and the previous log
  // stands; from the first move on the side file is the log.
  std::vector<std::string> logVorher, seiteVorher;
  Fs.VorMove = [&](std::u16string_view, std::u16string_view) {
    logVorher.push_back(Fs.Inhalt(LogPfad));
    seiteVorher.push_back(Fs.Inhalt(SeitenPfad));
  };
  Fs.Datei(LogPfad, "alt");
  Rename(u"a_x.txt");
  EXPECT_EQ(Lauf.Protokoll().Zustand(), TLogZustand::Ersetzt);
  Rename(u"b_x.txt");
  EXPECT_EQ(logVorher, (std::vector<std::string>{"alt", Bom + Zeile('a') + Zeile('b')}));
  EXPECT_EQ(seiteVorher[0], Bom + Zeile('a'));
  EXPECT_FALSE(Fs.Existiert(SeitenPfad));
  EXPECT_EQ(Fs.Aufrufe.CreateDateiExklusiv, 1);
  EXPECT_EQ(Fs.Aufrufe.OpenDateiExklusiv, 0);
  EXPECT_EQ(Fs.Aufrufe.Ersetze, 1);
  Speichern();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('b'));
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
}

TEST_F(LogdateiTest, LineOfAFailedAttemptIsTakenBack) {
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\b_x.txt");
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a'));
  Rename(u"c_x.txt");
  Speichern();
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('c'));
  EXPECT_EQ(Lauf.LogZeilen().size(), 2u);
}

TEST_F(LogdateiTest, RunWithoutRenameLeavesTheOldLogdatei) {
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
    lauf.Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\a_x.txt");
    if (f.Vorher) lauf.Fs.Datei(LogPfad, f.Inhalt);
    if (f.Versuch) RenameEintrag(lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
    lauf.Konsole.Ausgabe.clear();
    SaveLogdatei(lauf.Protokoll(), lauf.Einstellungen.Logdatei);
    bool bleibt = f.Vorher && !f.Inhalt.empty();
    EXPECT_EQ(lauf.Fs.Existiert(LogPfad), bleibt);
    if (bleibt) {
      EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), f.Inhalt);
    }
    EXPECT_EQ(lauf.Konsole.Ausgabe, Speichere + u"OK.\r\n");
  }
}

TEST_F(LogdateiTest, OldLogdateiStaysEvenWithoutConsole) {
  Fs.Datei(LogPfad, "alt");
  Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\a_x.txt");
  Rename(u"a_x.txt");
  Stoerung.AbJetzt(TStoerArt::Ausgabe);
  EXPECT_THROW(Speichern(), EFehler);
  EXPECT_EQ(Fs.Inhalt(LogPfad), "alt");
}

// A log that cannot be created, written or put in place: the entry whose
// line is not on disk is not moved, nothing after it either, every rename
// done is on record, and the save reports the failure.
TEST_F(LogdateiTest, NoRenameWithoutItsLineOnDisk) {
  struct TFall {
    const char* Name;
    std::function<void(TFakeLauf&)> Stoere;
    std::vector<std::u16string> Umbenannt;  // of a_x, b_x, c_x (c_x fails to move)
    std::string Log;                        // at the log's path afterwards
    bool SeiteBleibt;
    bool Fremd = false;  // the replace found the previous log held throughout
  };
  const std::string alt = Bom + Zeile('q');
  const TFall faelle[] = {
      {"Seitendatei nicht anlegbar", [](TFakeLauf& l) { l.Stoerung.AufPfad(TStoerArt::Anlegen, SeitenPfad); }, {}, alt, false},
      {"Ordner fehlt", [](TFakeLauf& l) { l.Einstellungen.Logdatei = u"C:\\Fehlt\\l.log"; }, {}, "", false},
      {"Logdatei ist ein Ordner",
       [](TFakeLauf& l) {
         l.Fs.Ordner(u"C:\\L");
         l.Einstellungen.Logdatei = u"C:\\L";
       },
       {}, "", false},
      {"Logdatei ist ein Ordner, mit \\",
       [](TFakeLauf& l) {
         l.Fs.Ordner(u"C:\\L");
         l.Einstellungen.Logdatei = u"C:\\L\\";
       },
       {}, "", false},
      {"zweite Zeile halb", [](TFakeLauf& l) { l.Stoerung.Einmal(TStoerArt::Write, 1); l.Stoerung.WriteTeil = 5; }, {u"a_y.txt"}, Bom + Zeile('a'), false},
      {"zweite Zeile", [](TFakeLauf& l) { l.Stoerung.Einmal(TStoerArt::Write, 1); }, {u"a_y.txt"}, Bom + Zeile('a'), false},
      {"Logdatei leer", [](TFakeLauf& l) { l.Einstellungen.Logdatei = u""; }, {}, "", false},
      {"Ersetzen", [](TFakeLauf& l) { l.Stoerung.AufPfad(TStoerArt::Ersetze, LogPfad); }, {}, alt, false, true},
      {"Ersetzen, Zurueckschieben scheitert",
       [](TFakeLauf& l) {
         l.Stoerung.AufPfad(TStoerArt::Ersetze, LogPfad);
         l.Fs.NachMove = [&l](std::u16string_view, std::u16string_view) {
           l.Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\a_y.txt");
         };
       },
       {u"a_y.txt"}, alt, true, true},
      {"Zuruecknehmen", [](TFakeLauf& l) { l.Stoerung.Einmal(TStoerArt::Truncate, 1); }, {u"a_y.txt", u"b_y.txt"},
       Bom + Zeile('a') + Zeile('b') + Zeile('c'), false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    for (auto n : {u"a_x.txt", u"b_x.txt", u"c_x.txt", u"d_x.txt"}) lauf.Fs.Datei(std::u16string(u"C:\\M\\") + n);
    lauf.Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\c_x.txt");
    lauf.Fs.Datei(LogPfad, alt);
    f.Stoere(lauf);
    ScanOrdner(lauf.Lauf(), u"C:\\M\\");
    EXPECT_TRUE(lauf.Protokoll().IsGescheitert());
    std::vector<std::u16string> umbenannt;
    for (auto& n : lauf.Fs.Namen(u"C:\\M\\"))
      if (n.find(u"_y") != std::u16string::npos) umbenannt.push_back(n);
    EXPECT_EQ(umbenannt, f.Umbenannt);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, int(f.Umbenannt.size()));
    EXPECT_TRUE(lauf.Fs.Existiert(u"C:\\M\\d_x.txt"));  // the walk ended
    lauf.Konsole.Ausgabe.clear();
    const std::u16string& logdatei = lauf.Einstellungen.Logdatei;
    SaveLogdatei(lauf.Protokoll(), logdatei);
    EXPECT_EQ(lauf.Konsole.Ausgabe, Format(f.Fremd ? u"Speichere Logdatei \"%s\"...<BEEP>Fehler!\r\n"
                                                     u"Die Logdatei \"%s\" wird von einem anderen Programm benutzt!\r\n"
                                                   : u"Speichere Logdatei \"%s\"...<BEEP>Fehler!\r\n"
                                                     u"Die Logdatei \"%s\" konnte nicht erstellt werden!\r\n",
                                           {logdatei, logdatei}));
    // Nothing is made outside the log's own folder (an empty path's side
    // file would be ".neu" in the current folder).
    for (auto ordner : {u"C:\\", u"C:\\Bin\\", u"C:\\M\\"})
      for (auto& n : lauf.Fs.Namen(ordner))
        EXPECT_TRUE(!n.ends_with(u".neu") || (f.SeiteBleibt && ordner + n == SeitenPfad)) << U8(n);
    if (!f.Log.empty()) {
      EXPECT_EQ(lauf.Fs.Inhalt(logdatei), f.Log);
    }
    EXPECT_EQ(lauf.Fs.Existiert(SeitenPfad), f.SeiteBleibt);
    if (f.SeiteBleibt) {
      EXPECT_EQ(lauf.Fs.Inhalt(SeitenPfad), Bom + Zeile('a'));
    }
  }
}

// The previous log held by another program (an indexer, a scanner): the
// replace is tried again for about two seconds; a hold that ends meanwhile
// ends the failure, one that lasts is named in the message.
TEST_F(LogdateiTest, ReplaceWaitsForAHeldLog) {
  struct TFall {
    const char* Name;
    int Fehlversuche;
    bool Ersetzt;
    uint64_t MinWarten, MaxWarten;
  };
  const TFall faelle[] = {{"held for a moment", 3, true, 30, 40}, {"held throughout", 100, false, 2000, 2200}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Fs.Datei(LogPfad, "alt");
    for (int n = 1; n <= f.Fehlversuche; ++n) lauf.Stoerung.Einmal(TStoerArt::Ersetze, n);
    RenameEintrag(lauf.Lauf(), u"C:\\M\\", u"a_x.txt", false);
    EXPECT_EQ(lauf.Fs.Existiert(u"C:\\M\\a_y.txt"), f.Ersetzt);
    EXPECT_GE(lauf.Prozess.Gewartet, f.MinWarten);
    EXPECT_LE(lauf.Prozess.Gewartet, f.MaxWarten);
    EXPECT_EQ(lauf.Protokoll().IsFremdGehalten(), !f.Ersetzt);
    EXPECT_EQ(lauf.Fs.Inhalt(LogPfad) == "alt", !f.Ersetzt);
  }
}

// The disk may refuse the last writes only at the close (a quota): the
// log's failure, reported as such, with every line in the file.
TEST_F(LogdateiTest, FailedCloseIsTheLogsFailure) {
  Stoerung.Einmal(TStoerArt::Schliesse, 1);
  Rename(u"a_x.txt");
  Rename(u"b_x.txt");
  Speichern();
  EXPECT_EQ(Lauf.Konsole.Ausgabe, Speichere + u"<BEEP>Fehler!\r\nDie Logdatei \"C:\\Bin\\umbenenner.log\" konnte "
                                               u"nicht erstellt werden!\r\n");
  EXPECT_EQ(Fs.Inhalt(LogPfad), Bom + Zeile('a') + Zeile('b'));
}

// A second run on the same log, while the first holds its side file or,
// after its first move, the log itself: it moves nothing and leaves the
// first run's files alone.
TEST_F(LogdateiTest, SecondRunOnTheSameLog) {
  for (bool nachErsetzen : {false, true}) {
    SCOPED_TRACE(nachErsetzen);
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Fs.Datei(u"C:\\N\\b_x.txt");
    TRenameLog erster(lauf.Stoerung, lauf.Einstellungen.Logdatei);
    ASSERT_TRUE(erster.Vormerken(u"C:\\M\\a_x.txt\tC:\\M\\a_y.txt"));
    if (nachErsetzen) {
      ASSERT_TRUE(bool(lauf.Fs.MoveEintrag(u"C:\\M\\a_x.txt", u"C:\\M\\a_y.txt")));
      ASSERT_TRUE(erster.Bestaetigen());
    }
    const std::string logVorher = lauf.Fs.Inhalt(LogPfad), seiteVorher = lauf.Fs.Inhalt(SeitenPfad);
    ScanOrdner(lauf.Lauf(), u"C:\\N\\");
    EXPECT_TRUE(lauf.Protokoll().IsGescheitert());
    EXPECT_TRUE(lauf.Fs.Existiert(u"C:\\N\\b_x.txt"));
    EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), logVorher);
    EXPECT_EQ(lauf.Fs.Inhalt(SeitenPfad), seiteVorher);
    EXPECT_EQ(lauf.Fs.Existiert(SeitenPfad), !nachErsetzen);
    // The first run goes on and ends normally.
    if (!nachErsetzen) {
      ASSERT_TRUE(bool(lauf.Fs.MoveEintrag(u"C:\\M\\a_x.txt", u"C:\\M\\a_y.txt")));
      ASSERT_TRUE(erster.Bestaetigen());
    }
    ASSERT_TRUE(erster.Vormerken(u"C:\\M\\c\tC:\\M\\d"));
    erster.Zuruecknehmen();
    EXPECT_NO_THROW(erster.Abschliessen());
    EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), Bom + EncodeUtf16LE(u"C:\\M\\a_x.txt\tC:\\M\\a_y.txt\r\n"));
    EXPECT_FALSE(lauf.Fs.Existiert(SeitenPfad));
  }
}

// A side file left by a run that died: its line's move happened, so it is
// the log; or it did not, so it goes. One that a running run holds stays.
// Anything but the mark and one whole line of a rename within one folder
// (a run makes its side file with its line in one step), or the mark alone
// (a run took its only line back), each with nothing but zero bytes after
// it up to a chunk's end (a killed run whose file was mapped), is no run's
// and stays as it is, named in one line; so does a link or a file of
// another user's.
TEST_F(LogdateiTest, SeitendateiOfADeadRun) {
  struct TFall {
    const char* Name;
    std::string Seite;
    bool Geschehen, Gehalten;
    bool WirdLog, Bleibt, Gemeldet;
    std::function<void(TFakeSystem&)> Vorher = nullptr;
  };
  const std::string zeile = Bom + Zeile('a');
  const std::string quer = Bom + EncodeUtf16LE(u"C:\\Geteilt\\a_x.txt\tC:\\M\\a_y.txt\r\n");
  auto nullen = [](std::string bytes) {
    bytes.resize(1 << 20, '\0');
    return bytes;
  };
  std::string verdeckt = Bom + std::string(2, '\0') + zeile.substr(4);  // stored, its first unit not yet
  const TFall faelle[] = {
      {"Umbenennung geschehen", zeile, true, false, true, false, false},
      {"nicht geschehen", zeile, false, false, false, false, false},
      {"gehalten", zeile, true, true, false, true, false},
      {"halbe Zeile", zeile.substr(0, zeile.size() - 3), true, false, false, true, true},
      {"nur Byte-order mark (Zeile zurueckgenommen)", Bom, false, false, false, false, false},
      {"Zeile, dann Nullen, geschehen", nullen(zeile), true, false, true, false, false},
      {"Zeile, dann Nullen, nicht geschehen", nullen(zeile), false, false, false, false, false},
      {"Marke, dann Nullen", nullen(Bom), false, false, false, false, false},
      {"Zeile, Nullen, Text", nullen(zeile).replace((1 << 20) - 2, 1, "x"), true, false, false, true, true},
      {"Zeile hinter einer Null", nullen(verdeckt), true, false, false, true, true},
      {"Nullen in der Zeile", nullen(zeile.substr(0, 10) + std::string(100, '\0') + zeile.substr(10)), true, false,
       false, true, true},
      {"leer", "", false, false, false, true, true},
      {"fremde Datei", "notizen", false, false, false, true, true},
      {"zwei Zeilen", zeile + Zeile('b'), true, false, false, true, true},
      {"Zeile mit |", Bom + EncodeUtf16LE(u"C:\\M\\a_x.txt|C:\\M\\a_y.txt\r\n"), true, false, false, true, true},
      {"Zeile ueber Ordner hinweg", quer, true, false, false, true, true},
      {"UTF-16 mit LF", Bom + EncodeUtf16LE(u"C:\\M\\a_x.txt\tC:\\M\\a_y.txt\n"), true, false, false, true, true},
      {"anderer Benutzer", zeile, true, false, false, true, true, [](TFakeSystem& f) { f.Fremd.insert(SeitenPfad); }},
      {"Link", "", true, false, false, true, true,
       [](TFakeSystem& f) {
         f.Datei(u"C:\\Opfer\\profil", "geheim");
         f.Link(SeitenPfad, u"C:\\Opfer\\profil", false);
       }},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Fs.Datei(LogPfad, "alt");
    if (f.Vorher)
      f.Vorher(lauf.Fs);
    if (!lauf.Fs.Existiert(SeitenPfad)) lauf.Fs.Datei(SeitenPfad, f.Seite);
    const std::string seite = lauf.Fs.Inhalt(SeitenPfad);
    lauf.Fs.Datei(f.Geschehen ? u"C:\\M\\a_y.txt" : u"C:\\M\\a_x.txt");
    if (f.Gehalten) lauf.Fs.Gehalten.insert(SeitenPfad);
    LoeseSeitendateiAuf(lauf.Stoerung, lauf.Einstellungen.Logdatei);
    EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), f.WirdLog ? f.Seite : "alt");
    EXPECT_EQ(lauf.Fs.Existiert(SeitenPfad), f.Bleibt);
    if (f.Bleibt) {
      EXPECT_EQ(lauf.Fs.Inhalt(SeitenPfad), seite);
    }
    EXPECT_EQ(lauf.Konsole.Ausgabe, f.Gemeldet ? u"<BEEP>Die Datei \"C:\\Bin\\umbenenner.log.neu\" stammt von keinem "
                                                 u"Lauf dieses Benutzers und bleibt, wie sie ist!\r\n"
                                               : u"");
    if (lauf.Fs.Existiert(u"C:\\Opfer\\profil")) {
      EXPECT_EQ(lauf.Fs.Inhalt(u"C:\\Opfer\\profil"), "geheim");
    }
  }
}

// Where names ignore letter case, a line that changes the case alone names
// one entry twice: the name the folder holds tells whether its move
// happened. Where they do not, the two are two entries.
TEST_F(LogdateiTest, SeitendateiOfACaseRenameGoesByTheNameHeld) {
  for (bool egal : {true, false}) {
    for (bool geschehen : {true, false}) {
      SCOPED_TRACE(std::string(egal ? "Gross/klein egal" : "Gross/klein zaehlt") + (geschehen ? ", geschehen" : ""));
      TFakeLauf lauf;
      lauf.Fs.GrossKleinEgal = egal;
      const std::string seite = Bom + EncodeUtf16LE(u"C:\\M\\track3\tC:\\M\\Track3\r\n");
      lauf.Fs.Datei(LogPfad, "alt");
      lauf.Fs.Datei(SeitenPfad, seite);
      lauf.Fs.Datei(geschehen ? u"C:\\M\\Track3" : u"C:\\M\\track3");
      LoeseSeitendateiAuf(lauf.Stoerung, lauf.Einstellungen.Logdatei);
      EXPECT_EQ(lauf.Fs.Inhalt(LogPfad), geschehen ? seite : "alt");
      EXPECT_FALSE(lauf.Fs.Existiert(SeitenPfad));
    }
  }
}

// A log path that is another user's link is not followed: nothing is
// written there, and the run moves nothing. The runner's own link is.
TEST_F(LogdateiTest, LinkOfAnotherUserIsNotFollowed) {
  for (bool fremd : {true, false}) {
    SCOPED_TRACE(fremd ? "fremd" : "eigen");
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(u"C:\\M\\a_x.txt");
    lauf.Fs.Datei(u"C:\\Opfer\\arbeit.txt", "arbeit");
    lauf.Fs.Link(LogPfad, u"C:\\Opfer\\arbeit.txt", false);
    if (fremd) lauf.Fs.Fremd.insert(LogPfad);
    ScanOrdner(lauf.Lauf(), u"C:\\M\\");
    SaveLogdatei(lauf.Protokoll(), lauf.Einstellungen.Logdatei);
    EXPECT_EQ(lauf.Fs.Existiert(u"C:\\M\\a_x.txt"), fremd);
    EXPECT_EQ(lauf.Fs.Inhalt(u"C:\\Opfer\\arbeit.txt") == "arbeit", fremd);
    EXPECT_EQ(lauf.Fs.Attribute(LogPfad) & faReparsePoint, faReparsePoint);
    EXPECT_FALSE(lauf.Fs.Existiert(SeitenPfad));
    EXPECT_EQ(lauf.Konsole.Ausgabe.find(u"Fehler!") != std::u16string::npos, fremd);
  }
}

// A file of somebody's at the side file's path is neither emptied nor
// removed: the run moves nothing and reports the log as not written.
TEST_F(LogdateiTest, ForeignFileInPlaceOfTheSeitendatei) {
  Fs.Datei(LogPfad, "alt");
  Fs.Datei(SeitenPfad, "notizen");
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Lauf.Protokoll().IsGescheitert());
  EXPECT_EQ(Fs.Moves.size(), 0u);
  Speichern();
  EXPECT_EQ(Fs.Inhalt(SeitenPfad), "notizen");
  EXPECT_EQ(Fs.Inhalt(LogPfad), "alt");
}

// Nothing on the log's way is renamed: not the folder that holds it, not a
// link that stands for it. Else the log would leave the path that /R reads.
TEST(Logdatei, PathToTheLogdateiStays) {
  TFakeLauf lauf;
  TFakeSystem& Fs = lauf.Fs;
  lauf.Einstellungen.Unterordner = true;
  lauf.Paar(u"s", u"t");
  Fs.Datei(u"C:\\Echt\\s.log", "alt");
  Fs.Link(u"C:\\M\\S\\s.log", u"C:\\Echt\\s.log", false);
  Fs.Datei(u"C:\\M\\S\\s.txt");
  Fs.Ordner(u"C:\\M\\s2");
  lauf.Einstellungen.Logdatei = u"C:\\M\\S\\s.log";
  lauf.Einstellungen.Indatei = u"C:\\M\\*.*";
  ScanOrdnerRekursiv(lauf.Lauf(), u"C:\\M\\");
  SaveLogdatei(lauf.Protokoll(), lauf.Einstellungen.Logdatei);
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"S\\", u"S\\s.log@", u"S\\t.txt", u"t2\\"}));
  EXPECT_EQ(Fs.Inhalt(u"C:\\Echt\\s.log").substr(0, 2), Bom);  // written where the link points
}

// The walk passes over the log and its side file by their identity, however
// it reaches them; an entry that only bears the name is renamed.
TEST(Logdatei, OwnFilesByIdentity) {
  TFakeLauf lauf;
  TFakeSystem& Fs = lauf.Fs;
  lauf.Paar(u"umbenenner", u"anders");
  Fs.Datei(LogPfad, "alt");
  Fs.Link(u"C:\\Weg", u"C:\\Bin", true);
  Fs.Datei(u"C:\\M\\umbenenner.log");
  lauf.Einstellungen.Logdatei = u"C:\\Bin\\.\\UMBENENNER.log";
  lauf.Einstellungen.Indatei = u"C:\\Weg\\*.*";
  ScanOrdner(lauf.Lauf(), u"C:\\Weg\\");
  ScanOrdner(lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Fs.Namen(u"C:\\Bin"), (Namen{u"umbenenner.log"}));
  EXPECT_EQ(Fs.Namen(u"C:\\M"), (Namen{u"anders.log"}));
  Fs.Datei(u"C:\\Bin\\a_umbenenner");
  ScanOrdner(lauf.Lauf(), u"C:\\Weg\\");  // the side file is there now, and the log in its place
  EXPECT_EQ(Fs.Namen(u"C:\\Bin"), (Namen{u"umbenenner.log", u"a_anders"}));
}

// UTF-16 LE, every line break as CR LF, CR LF at the end, nothing after a
// U+0000: the lines that a reader of the file gets back.
TEST(LogZeile, EncodedAsUtf16LinesWithCrLf) {
  struct TFall {
    std::u16string Zeile, Text;
  };
  const TFall faelle[] = {
      {u"C:\\a\tC:\\b", u"C:\\a\tC:\\b\r\n"},
      {u"C:\\\u00e4\tC:\\\U0001F600", u"C:\\\u00e4\tC:\\\U0001F600\r\n"},
      {u"a\rb", u"a\r\nb\r\n"},
      {u"a\nb", u"a\r\nb\r\n"},
      {u"a\r\nb", u"a\r\nb\r\n"},
      {u"a\n\rb", u"a\r\n\r\nb\r\n"},
      {u"a\r", u"a\r\n\r\n"},
      {u"", u"\r\n"},
      {std::u16string(u"a\0b", 3), u"a\r\n"},
  };
  std::string bytes;  // one for all, as the writer keeps it: a line after a longer one
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    EncodeLogZeile(f.Zeile, bytes);
    EXPECT_EQ(bytes, EncodeUtf16LE(f.Text));
  }
}

TEST(LogZeile, FieldsFollowTheFieldRule) {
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
    TLogPfade p = TeileLogZeile(f.Zeile);
    EXPECT_EQ(p.Alt, f.Feld1);
    EXPECT_EQ(p.Neu, f.Feld2);
  }
}
}  // namespace
