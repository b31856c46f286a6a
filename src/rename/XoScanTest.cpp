#include "rename/XoScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "konsole/XoKonsole.h"
#include "XoFakeLauf.h"

namespace {
using Namen = std::vector<std::u16string>;

class ScanTest : public ::testing::Test {
 protected:
  // The walk asks for Esc before every entry here, so that the tests see
  // where it asks.
  ScanTest() { EscAbstand = std::chrono::milliseconds(0); }
  ~ScanTest() override { EscAbstand = FEscAbstand; }
  const std::chrono::milliseconds FEscAbstand = EscAbstand;
  TFakeLauf Lauf;
  TFakeSystem& Fs = Lauf.Fs;
  TStoerung& Stoerung = Lauf.Stoerung;

  // Pushes Esc into the console input after the n-th successful move.
  void EscNachMove(int n) {
    Lauf.Konsole.EingabeIstKonsole = true;
    Fs.NachMove = [this, n](std::u16string_view, std::u16string_view) {
      if (static_cast<int>(Fs.Moves.size()) == n) Lauf.Konsole.Ereignisse.push_back(TTestKonsole::TasteUnten(0, 27));
    };
  }
};

TEST_F(ScanTest, FoldersBeforeFilesFromASnapshot) {
  Fs.Datei(u"C:\\M\\x.txt");
  Fs.Ordner(u"C:\\M\\x");
  Fs.Datei(u"C:\\M\\ax.txt");
  Lauf.Paar(u"x", u"xx");
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  // Each entry once, folders first, files in listing order; no new name is
  // met again.
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\x>C:\\M\\xx", u"C:\\M\\x.txt>C:\\M\\xx.txt", u"C:\\M\\ax.txt>C:\\M\\axx.txt"}));
  EXPECT_EQ(Lauf.LogZeilen(), (Namen{u"C:\\M\\x\tC:\\M\\xx", u"C:\\M\\x.txt\tC:\\M\\xx.txt", u"C:\\M\\ax.txt\tC:\\M\\axx.txt"}));
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 1);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 2);
  EXPECT_EQ(Fs.Aufrufe.ListEintraege, 1);  // one listing for both kinds
}

TEST_F(ScanTest, PatternSelectsAndEverySubfolderIsEntered) {
  Lauf.Einstellungen.Indatei = u"C:\\M\\*.txt";
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\a.txt");
  Fs.Datei(u"C:\\M\\a.doc");
  Fs.Datei(u"C:\\M\\S1\\a.txt");
  Fs.Datei(u"C:\\M\\S1\\T\\a.txt");
  Fs.Datei(u"C:\\M\\S2\\a.txt");
  Fs.Ordner(u"C:\\M\\S3.txt");  // a folder whose name matches
  Lauf.Paar(u"a", u"b");
  Lauf.Paar(u"S3", u"S4");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\S3.txt>C:\\M\\S4.txt", u"C:\\M\\a.txt>C:\\M\\b.txt",
                             u"C:\\M\\S1\\a.txt>C:\\M\\S1\\b.txt", u"C:\\M\\S1\\T\\a.txt>C:\\M\\S1\\T\\b.txt",
                             u"C:\\M\\S2\\a.txt>C:\\M\\S2\\b.txt"}));
  EXPECT_TRUE(Fs.Existiert(u"C:\\M\\a.doc"));
  EXPECT_FALSE(Lauf.Zaehler.Abbruch);
}

TEST_F(ScanTest, RenamedFolderIsEnteredByItsNewName) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\Alt\\f.txt");
  Lauf.Paar(u"Alt", u"Neu");
  Lauf.Paar(u"f", u"g");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Lauf.LogZeilen(), (Namen{u"C:\\M\\Alt\tC:\\M\\Neu", u"C:\\M\\Neu\\f.txt\tC:\\M\\Neu\\g.txt"}));
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"Neu\\", u"Neu\\g.txt"}));
}

TEST_F(ScanTest, OwnFilesStayByAsciiComparison) {
  struct TFall {
    const char16_t* Datei;
    std::u16string TEinstellungen::*Wert;  // the setting that names it; nullptr: the program
    const char16_t* Gesetzt;
    bool Bleibt;
  };
  const TFall faelle[] = {
      {u"prog_x.exe", nullptr, u"c:\\m\\PROG_X.EXE", true},
      {u"liste_x.dat", &TEinstellungen::Listendatei, u"C:\\M\\LISTE_x.dat", true},
      {u"log_x.log", &TEinstellungen::Logdatei, u"c:\\M\\Log_X.log", true},
      {u"\u00e4_x.dat", &TEinstellungen::Listendatei, u"C:\\M\\\u00c4_x.dat", false},  // no folding beyond ASCII
      {u"rel_x.log", &TEinstellungen::Logdatei, u"rel_x.log", false},                  // a relative path is not recognised
      {u"pfad_x.dat", &TEinstellungen::Listendatei, u"C:\\M\\.\\pfad_x.dat", false},    // nor is an unnormalised one
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Datei));
    TFakeLauf lauf;
    lauf.Paar(u"_x", u"_y");
    lauf.Fs.Datei(std::u16string(u"C:\\M\\") + f.Datei);
    if (f.Wert)
      lauf.Einstellungen.*f.Wert = f.Gesetzt;
    else
      lauf.Prozess.ProgrammPfad = f.Gesetzt;
    ScanOrdner(lauf.Lauf(), u"C:\\M\\");
    EXPECT_EQ(lauf.Fs.Existiert(std::u16string(u"C:\\M\\") + f.Datei), f.Bleibt);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, f.Bleibt ? 0 : 1);
  }
}

TEST_F(ScanTest, FoldersThatCannotBeListedAddNothing) {
  const std::u16string lang247 = u"C:\\" + std::u16string(243, u'a') + u"\\";
  const std::u16string lang248 = u"C:\\" + std::u16string(244, u'b') + u"\\";
  ASSERT_EQ(lang247.size(), 247u);
  struct TFall {
    std::u16string Ordner, Muster;
    bool Umbenannt;
  };
  const TFall faelle[] = {
      {lang247, u"*.txt", true},
      {lang248, u"*.txt", true},  // no length ends a walk
      {u"C:\\a:b\\", u"*.txt", false},
      {u"C:\\a<b\\", u"*.txt", false},
      {u"C:\\ok\\", u"*.txt", true},
      {u"C:\\ok\\", u"a|*.txt", false},
      {u"C:\\ok\\", u"  ", false},
      {u"C:\\ok\\", u"a[b", false},   // invalid pattern
      {u"C:\\ok\\", u"[]*", false},
      {u"C:\\fehlt\\", u"*.txt", false},
      {u"C:\\gesperrt\\", u"*.txt", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Ordner + u" " + f.Muster));
    TFakeLauf lauf;
    lauf.Paar(u"a", u"z");
    for (auto o : {lang247, lang248, std::u16string(u"C:\\a:b\\"), std::u16string(u"C:\\a<b\\"),
                   std::u16string(u"C:\\ok\\"), std::u16string(u"C:\\gesperrt\\")}) {
      lauf.Fs.Datei(o + u"a.txt");
    }
    lauf.Stoerung.AufPfad(TStoerArt::Liste, u"C:\\gesperrt\\");
    lauf.Einstellungen.Indatei = f.Ordner + f.Muster;
    ScanOrdner(lauf.Lauf(), f.Ordner);
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, f.Umbenannt ? 1 : 0);
    EXPECT_EQ(lauf.Konsole.Ausgabe, u"");
  }
}

TEST_F(ScanTest, EachFolderIsListedOnceAlsoAfterARenamedFolder) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\S1\\T\\a.txt");
  Fs.Datei(u"C:\\M\\S2\\a.txt");
  Fs.Link(u"C:\\M\\L", u"C:\\Ziel", true);
  Fs.Datei(u"C:\\Ziel\\a.txt");
  Lauf.Paar(u"a", u"b");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 2);
  EXPECT_EQ(Fs.Aufrufe.ListEintraege, 4);  // each folder once; a link is not entered

  TFakeLauf lauf;
  lauf.Einstellungen.Unterordner = true;
  lauf.Fs.Datei(u"C:\\M\\S1\\x\\a.txt");
  lauf.Fs.Datei(u"C:\\M\\S2\\a.txt");
  lauf.Paar(u"a", u"b");
  lauf.Paar(u"S1", u"R1");
  ScanOrdnerRekursiv(lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(lauf.Fs.Baum(u"C:\\M\\"), (Namen{u"R1\\", u"R1\\x\\", u"R1\\x\\b.txt", u"S2\\", u"S2\\b.txt"}));
  // M once: S1 is entered under its new name, in its place in M's listing.
  EXPECT_EQ(lauf.Fs.Aufrufe.ListEintraege, 4);
}

TEST_F(ScanTest, InvalidPatternStillVisitsEveryFolder) {
  Lauf.Einstellungen.Indatei = u"C:\\M\\a[b";
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\a.txt");
  Fs.Datei(u"C:\\M\\S1\\a.txt");
  Fs.Datei(u"C:\\M\\S1\\T\\a.txt");
  Lauf.Paar(u"a", u"z");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Fs.Moves.empty());
  EXPECT_EQ(Fs.Aufrufe.ListEintraege, 6);  // each of the three folders: entries, then subfolders
}

TEST_F(ScanTest, LinksCountByTheirTarget) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\Ziel\\a_x.txt");
  Fs.Link(u"C:\\M\\lo_x", u"C:\\Ziel", true);      // a link to a folder
  Fs.Link(u"C:\\M\\lw_x", u"C:\\Fehlt", true);     // a link whose folder is missing
  Lauf.Paar(u"_x", u"_y");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 1);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);  // the dangling link counts as a file
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"), (Namen{u"lo_y@", u"lw_y@"}));
  EXPECT_TRUE(Fs.Existiert(u"C:\\Ziel\\a_x.txt"));  // not entered through the link

  TFakeLauf nurOrdner;
  nurOrdner.Einstellungen.Bereich = BereichOrdner;
  nurOrdner.Paar(u"_x", u"_y");
  nurOrdner.Fs.Link(u"C:\\M\\lw_x", u"C:\\Fehlt", true);
  ScanOrdner(nurOrdner.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(nurOrdner.Fs.Existiert(u"C:\\M\\lw_x"));
}

// Links back into the tree (two to the top, one from below) and one out of
// it: /V renames each link as an entry but enters none, so the walk ends
// and renames every entry once, and nothing outside the tree.
TEST_F(ScanTest, VEntersNoLink) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\a.txt");
  Fs.Datei(u"C:\\M\\S\\a.txt");
  Fs.Link(u"C:\\M\\x", u"C:\\M", true);
  Fs.Link(u"C:\\M\\y", u"C:\\M", true);
  Fs.Link(u"C:\\M\\S\\hoch", u"C:\\M", true);
  Fs.Link(u"C:\\M\\raus", u"C:\\Draussen", true);
  Fs.Datei(u"C:\\Draussen\\a.txt");
  Lauf.Paar(u"a", u"ab");
  Lauf.Paar(u"x", u"xx");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Fs.Baum(u"C:\\M\\"),
            (Namen{u"S\\", u"S\\ab.txt", u"S\\hoch@", u"ab.txt", u"rabus@", u"xx@", u"y@"}));
  EXPECT_EQ(Fs.Baum(u"C:\\Draussen\\"), (Namen{u"a.txt"}));
  EXPECT_EQ(Fs.Moves.size(), 4u);
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 2);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 2);
}

// Only folders are renamed here, so the walk's folder test decides alone.
// It goes by the listing: a folder gone since the listing is still one (its
// move fails with the message), a file whose attributes may not be read is
// a file.
TEST_F(ScanTest, FolderTestGoesByTheListing) {
  Lauf.Einstellungen.Bereich = BereichOrdner;
  Fs.Ordner(u"C:\\M\\o_x");
  Fs.Ordner(u"C:\\M\\weg_x");
  Fs.Datei(u"C:\\M\\gesperrt_x");
  Fs.Datei(u"C:\\M\\d_x");
  Stoerung.AufPfad(TStoerArt::AttributLesen, u"C:\\M\\gesperrt_x");
  bool weg = false;
  Fs.NachMove = [&](std::u16string_view, std::u16string_view) {
    if (!std::exchange(weg, true)) (void)Fs.MoveEintrag(u"C:\\M\\weg_x", u"C:\\Weg");
  };
  Lauf.Paar(u"_x", u"_y");
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\o_x>C:\\M\\o_y", u"C:\\M\\weg_x>C:\\Weg"}));
  EXPECT_EQ(Lauf.Konsole.Ausgabe,
            u"<BEEP>\r\nDie Datei \"C:\\M\\weg_x\" konnte nicht in \"weg_y\" umbenannt werden, (Taste)...");
  EXPECT_EQ(Lauf.Zaehler.AnzahlOrdner, 1);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 0);
}

TEST_F(ScanTest, AttributesOfAnEntryAreReadOnce) {
  Fs.FlagsSperrenMove = true;
  Fs.Datei(u"C:\\M\\d_x.txt", {}, faReadOnly);
  Fs.Datei(u"C:\\Ziel\\z.txt", {}, faHidden);
  Fs.Link(u"C:\\M\\l_x", u"C:\\Ziel\\z.txt", false);
  Lauf.Paar(u"_x", u"_y");
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  auto lesen = [&](const std::u16string& pfad) {
    return std::count_if(Fs.AttributLesen.begin(), Fs.AttributLesen.end(),
                         [&](auto& a) { return a.rfind(pfad, 0) == 0; });
  };
  EXPECT_EQ(lesen(u"C:\\M\\d_x.txt"), 0);  // the listing's flags serve the rename step
  EXPECT_EQ(lesen(u"C:\\M\\l_x"), 0);      // a link's flags are asked only where its move is refused
  EXPECT_EQ(Fs.AttributSchreiben, (Namen{u"C:\\M\\d_x.txt=0", u"C:\\M\\d_y.txt=1"}));
  EXPECT_EQ(Fs.Attribute(u"C:\\Ziel\\z.txt"), faHidden);
}

TEST_F(ScanTest, ListingsGiveFullPathsInListingOrder) {
  Fs.Datei(u"C:\\M\\b.txt");
  Fs.Ordner(u"C:\\M\\Sub.txt");
  Fs.Datei(u"C:\\M\\a.TXT", {}, faHidden | faSysFile | faReadOnly);
  Fs.Datei(u"C:\\M\\c.doc");
  // The files of a listing: matching ones, in listing order, hidden, system
  // and read-only ones included.
  Lauf.Einstellungen.Indatei = u"C:\\M\\*.txt";
  Lauf.Einstellungen.Bereich = BereichDateien;
  Lauf.Paar(u"b", u"bb");
  Lauf.Paar(u"a", u"aa");
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\b.txt>C:\\M\\bb.txt", u"C:\\M\\a.TXT>C:\\M\\aa.TXT"}));
  // A folder whose listing fails has no entries.
  Stoerung.AufPfad(TStoerArt::Liste, u"C:\\M\\");
  Fs.Moves.clear();
  ScanOrdner(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Fs.Moves.empty());
}

TEST_F(ScanTest, EscIsAskedBeforeEveryEntryAndEverySubfolder) {
  Lauf.Einstellungen.Indatei = u"C:\\M\\*.txt";
  Lauf.Einstellungen.Unterordner = true;
  Lauf.Konsole.EingabeIstKonsole = true;
  Fs.Datei(u"C:\\M\\a.txt");
  Fs.Datei(u"C:\\M\\b.txt");
  Fs.Datei(u"C:\\M\\c.doc");
  Fs.Datei(u"C:\\M\\S1\\a.txt");
  Fs.Ordner(u"C:\\M\\S2");
  Lauf.Paar(u"a", u"z");
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  // a.txt, b.txt; before S1; S1\a.txt; before S2. An empty list polls nothing.
  EXPECT_EQ(Lauf.Konsole.EreignisAbfragen, 5);
  EXPECT_FALSE(Lauf.Zaehler.Abbruch);
}

TEST_F(ScanTest, EscStopsBeforeTheNextEntry) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\a1.txt");
  Fs.Datei(u"C:\\M\\a2.txt");
  Fs.Datei(u"C:\\M\\a3.txt");
  Fs.Datei(u"C:\\M\\S\\a4.txt");
  Lauf.Paar(u"a", u"z");
  EscNachMove(1);
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Lauf.Zaehler.Abbruch);
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\a1.txt>C:\\M\\z1.txt"}));
  EXPECT_EQ(Lauf.LogZeilen().size(), 1u);
}

TEST_F(ScanTest, EscStopsBeforeTheNextSubfolder) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.Datei(u"C:\\M\\a1.txt");
  Fs.Datei(u"C:\\M\\S\\a2.txt");
  Lauf.Paar(u"a", u"z");
  EscNachMove(1);
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Lauf.Zaehler.Abbruch);
  EXPECT_EQ(Fs.Moves.size(), 1u);
  EXPECT_EQ(Fs.Aufrufe.ListEintraege, 1);  // S was never listed
}

// Ctrl+C or the console window closed while an entry is moved: it keeps its
// new name and gets its flags back, and the walk stops as at Esc, also
// without a console to read keys from.
TEST_F(ScanTest, TheSystemsStopRequestEndsTheWalkAsEscDoes) {
  Lauf.Einstellungen.Unterordner = true;
  Fs.FlagsSperrenMove = true;
  Fs.Datei(u"C:\\M\\a1.txt", {}, faReadOnly);
  Fs.Datei(u"C:\\M\\a2.txt", {}, faReadOnly);
  Fs.Datei(u"C:\\M\\S\\a3.txt");
  Lauf.Paar(u"a", u"z");
  bool stop = false;
  Lauf.Konsole.Stop = [&stop] { return stop; };
  Fs.NachMove = [&stop](std::u16string_view, std::u16string_view) { stop = true; };
  ScanOrdnerRekursiv(Lauf.Lauf(), u"C:\\M\\");
  EXPECT_TRUE(Lauf.Zaehler.Abbruch);
  EXPECT_EQ(Fs.Moves, (Namen{u"C:\\M\\a1.txt>C:\\M\\z1.txt"}));
  EXPECT_EQ(Lauf.LogZeilen(), (Namen{u"C:\\M\\a1.txt\tC:\\M\\z1.txt"}));
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\z1.txt"), faReadOnly);
  EXPECT_EQ(Fs.Attribute(u"C:\\M\\a2.txt"), faReadOnly);
  EXPECT_EQ(Lauf.Zaehler.AnzahlDateien, 1);
}

TEST_F(ScanTest, OneCallPerEntryWithoutRepeatedListings) {
  // The walk touches each entry a fixed number of times, whatever the
  // folder's size, and lists the folder once.
  for (int n : {10, 200}) {
    SCOPED_TRACE(n);
    TFakeLauf lauf;
    lauf.Paar(u"a", u"b");
    lauf.Einstellungen.Unterordner = true;
    for (int i = 0; i < n; ++i) lauf.Fs.Datei(u"C:\\M\\a" + IntToStr(i) + u".txt");
    ScanOrdnerRekursiv(lauf.Lauf(), u"C:\\M\\");
    EXPECT_EQ(lauf.Zaehler.AnzahlDateien, n);
    EXPECT_EQ(lauf.Fs.Aufrufe.ListEintraege, 1);
    EXPECT_EQ(lauf.Fs.Aufrufe.MoveEintrag, n);
    EXPECT_EQ(lauf.Fs.Aufrufe.SetAttribute, 0);  // an archive flag alone needs no clear
    EXPECT_EQ(lauf.Fs.Aufrufe.CreateDateiExklusiv, 1);  // with the first line in it
    EXPECT_EQ(lauf.Fs.Aufrufe.Write, n - 1);
  }
}
}  // namespace

namespace {
// Where names are exact, the walk lets the move answer whether a new name is
// free and numbers by what it knows of the folder. Whatever the folder holds,
// the outcome must be the rule's, which asks the system for every name: the
// same tree, log lines, messages and counts. Random folders of short names
// that collide often: numbered forms, dots, parentheses, folders, dangling
// links, names that become their own numbered form.
struct TLaufBild {
  Namen Baum, Log;
  std::u16string Ausgabe;
  int32_t Dateien = 0, Ordner = 0;
  int Moves = 0;
  bool operator==(const TLaufBild&) const = default;
};

TLaufBild Lauf(const std::vector<std::pair<std::u16string, int>>& eintraege, const TStringList& paare,
               int32_t bereich, bool moveAntwortet, bool grossKleinEgal = false) {
  TFakeLauf lauf;
  lauf.Einstellungen.Bereich = bereich;
  lauf.Fs.GrossKleinEgal = grossKleinEgal;
  lauf.Fs.MoveAntwortet = moveAntwortet;
  lauf.Fs.Ordner(u"C:\\M");
  for (const auto& [name, art] : eintraege) {
    const std::u16string pfad = u"C:\\M\\" + name;
    if (art == 0) lauf.Fs.Datei(pfad, "x");
    if (art == 1) lauf.Fs.Ordner(pfad);
    if (art == 2) lauf.Fs.Link(pfad, u"C:\\Fehlt", false);
  }
  lauf.Ersetz = paare;
  ScanOrdner(lauf.Lauf(), u"C:\\M\\");
  TLaufBild e;
  e.Log = lauf.LogZeilen();
  e.Baum = lauf.Fs.Baum(u"C:\\M\\");
  e.Ausgabe = lauf.Konsole.Ausgabe;
  e.Dateien = lauf.Zaehler.AnzahlDateien;
  e.Ordner = lauf.Zaehler.AnzahlOrdner;
  e.Moves = static_cast<int>(lauf.Fs.Moves.size());
  return e;
}

// Where names ignore letter case, the names come in both cases, and pairs
// that change the case alone rename entries to their own names' spellings.
class ScanNumberingRandom : public ::testing::TestWithParam<bool> {};

TEST_P(ScanNumberingRandom, MoveAnswersAsTheRuleAsks) {
  const bool egal = GetParam();
  std::mt19937 zufall(20261215);
  auto wahl = [&](size_t n) { return static_cast<size_t>(zufall() % n); };
  const std::u16string zeichen = egal ? u"aAb(1)B2." : u"aab(1)2.";
  const std::u16string teile[] = {u"a", u"b", u"1", u"2", u"(", u")", u"(1)", u"a(", u".", u"", u"A", u"B"};
  const size_t ersatz = egal ? std::size(teile) : std::size(teile) - 2;
  int kollisionen = 0, schreibungen = 0;
  for (int runde = 0; runde < (egal ? 1000 : 400); ++runde) {
    std::vector<std::pair<std::u16string, int>> eintraege;
    std::set<std::u16string> namen;
    const size_t anzahl = 1 + wahl(12);
    while (eintraege.size() < anzahl) {
      std::u16string name;
      for (size_t i = 0, n = 1 + wahl(6); i < n; ++i) name += zeichen[wahl(zeichen.size())];
      if (name == u"." || name == u".." || !namen.insert(name).second) continue;
      eintraege.push_back({name, wahl(10) == 0 ? 2 : wahl(5) == 0 ? 1 : 0});
    }
    TStringList paare;
    for (size_t i = 0, n = 1 + wahl(3); i < n; ++i) {
      paare.push_back(teile[wahl(8)]);
      paare.push_back(teile[wahl(ersatz)]);
    }
    SCOPED_TRACE(testing::Message() << "round " << runde);
    const auto bereich = static_cast<int32_t>(1 + wahl(3));
    const TLaufBild regel = Lauf(eintraege, paare, bereich, false, egal);
    const TLaufBild antwort = Lauf(eintraege, paare, bereich, true, egal);
    auto bild = [](const TLaufBild& e) {
      std::string b = "tree:";
      for (auto& n : e.Baum) b += " [" + U8(n) + "]";
      b += "\nlog:";
      for (auto& z : e.Log) b += " [" + U8(z) + "]";
      return b + "\n" + U8(e.Ausgabe) + "\ncounts " + std::to_string(e.Dateien) + "/" + std::to_string(e.Ordner) +
             "/" + std::to_string(e.Moves);
    };
    ASSERT_TRUE(antwort == regel) << "move answers:\n" << bild(antwort) << "\nrule:\n" << bild(regel);
    kollisionen += std::count_if(regel.Log.begin(), regel.Log.end(), [](auto& z) { return z.ends_with(u")"); });
    schreibungen += std::count_if(regel.Log.begin(), regel.Log.end(), [](const std::u16string& z) {
      const std::u16string_view alt = std::u16string_view(z).substr(0, z.find(u'\t')),
                                neu = std::u16string_view(z).substr(z.find(u'\t') + 1);
      return alt != neu && SameTextAscii(alt, neu);
    });
  }
  EXPECT_GT(kollisionen, 100);  // the rounds did number
  if (egal) {
    EXPECT_GT(schreibungen, 20);  // and renamed in letter case alone
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ScanNumberingRandom, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "IgnoringCase" : "Exact"; });

// Where names ignore letter case, by fixed cases whose outcome is known: the
// rule's and the move's answer alike. Entries in listing order; the pairs
// count letter case.
TEST(ScanNumbering, NamesTakenInAnotherLetterCase) {
  struct TFall {
    const char* Was;
    std::vector<std::pair<std::u16string, int>> Eintraege;
    TStringList Paare;
    Namen Baum;
  };
  const TFall faelle[] = {
      {"a name taken in another spelling", {{u"A.TXT", 0}, {u"c.txt", 0}}, {u"c", u"a"}, {u"A.TXT", u"a(1).txt"}},
      {"taken names in other spellings, numbered forms too",
       {{u"A.TXT", 0}, {u"a(1).Txt", 0}, {u"c.txt", 0}, {u"d.txt", 0}},
       {u"c", u"a", u"d", u"a"},
       {u"A.TXT", u"a(1).Txt", u"a(2).txt", u"a(3).txt"}},
      {"an entry moved away frees its name for a later one in another spelling",
       {{u"X", 0}, {u"c", 0}, {u"y", 0}},
       {u"X", u"Z", u"c", u"Z", u"y", u"x"},
       {u"Z", u"Z(1)", u"x"}},
      {"a name freed after it was found taken", {{u"c", 0}, {u"X", 0}, {u"y", 0}}, {u"c", u"x", u"X", u"Q", u"y", u"x"},
       {u"Q", u"x", u"x(1)"}},
      {"renamed in letter case alone, its name found taken before",
       {{u"c.txt", 0}, {u"a.txt", 0}},
       {u"c", u"a", u"a", u"A"},
       {u"A(1).txt", u"A.txt"}},
      {"a folder renamed in letter case alone, then its name taken", {{u"ordner", 1}, {u"Ordnerx", 0}},
       {u"ordner", u"ORDNER", u"Ordnerx", u"ordner"},
       {u"ORDNER\\", u"ordner(1)"}},
      {"a numbered form that is the entry's own name in another spelling", {{u"b.txt", 0}, {u"b(1).txt", 0}},
       {u"b(1)", u"B"},
       {u"B(2).txt", u"b.txt"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Was);
    for (bool moveAntwortet : {false, true}) {
      SCOPED_TRACE(moveAntwortet);
      TFakeLauf lauf;
      lauf.Einstellungen.GrossKlein = true;
      lauf.Fs.MoveAntwortet = moveAntwortet;
      lauf.Fs.Ordner(u"C:\\M");
      for (const auto& [name, art] : f.Eintraege) {
        if (art == 0) lauf.Fs.Datei(u"C:\\M\\" + name, "x");
        if (art == 1) lauf.Fs.Ordner(u"C:\\M\\" + name);
      }
      lauf.Ersetz = f.Paare;
      ScanOrdner(lauf.Lauf(), u"C:\\M\\");
      EXPECT_EQ(lauf.Fs.Baum(u"C:\\M\\"), f.Baum);
      EXPECT_EQ(lauf.Zaehler.Fehlgeschlagen, 0);
    }
  }
}

// Names compared ignoring letter case, in a folder that holds two spellings
// of one name (a Linux folder under Wine, a folder that tells case apart on
// Windows): the other spelling is another entry's, and the new name is
// numbered.
TEST(ScanNumbering, BothSpellingsOfANameInOneFolder) {
  struct TZweiSchreibungen : TDateiWeiterleitung {
    using TDateiWeiterleitung::TDateiWeiterleitung;
    bool IsNamenGenau() override { return false; }
  };
  for (bool moveAntwortet : {false, true}) {
    SCOPED_TRACE(moveAntwortet);
    TFakeLauf lauf;
    lauf.Fs.GrossKleinEgal = false;
    lauf.Fs.MoveAntwortet = moveAntwortet;
    lauf.Fs.Datei(u"C:\\M\\a.TXT", "klein");
    lauf.Fs.Datei(u"C:\\M\\A.TXT", "gross");
    TZweiSchreibungen fs(lauf.Stoerung);
    TNamensBauer bauer({u"a", u"A"}, true);
    TRenameLauf r{fs, lauf.Einstellungen, bauer, lauf.Protokoll(), lauf.Zaehler};
    ScanOrdner(r, u"C:\\M\\");
    EXPECT_EQ(lauf.Fs.Baum(u"C:\\M\\"), (Namen{u"A(1).TXT", u"A.TXT"}));
    EXPECT_EQ(lauf.Fs.Inhalt(u"C:\\M\\A(1).TXT"), "klein");
    EXPECT_EQ(lauf.Zaehler.Fehlgeschlagen, 0);
  }
}

// A rename in letter case alone that fails for another cause than a taken
// name (the entry held elsewhere) is reported with the name it was to get,
// never numbered: the entry's own name is found taken by itself.
TEST(ScanNumbering, ARenameInLetterCaseAloneThatFailsIsNotNumbered) {
  for (bool moveAntwortet : {false, true}) {
    SCOPED_TRACE(moveAntwortet);
    TFakeLauf lauf;
    lauf.Fs.MoveAntwortet = moveAntwortet;
    lauf.Fs.Datei(u"C:\\M\\a.txt");
    lauf.Stoerung.AufPfad(TStoerArt::Move, u"C:\\M\\a.txt");
    lauf.Einstellungen.GrossKlein = true;
    lauf.Paar(u"a", u"A");
    ScanOrdner(lauf.Lauf(), u"C:\\M\\");
    EXPECT_EQ(lauf.Zaehler.Fehlgeschlagen, 1);
    EXPECT_NE(lauf.Konsole.Ausgabe.find(u"\"C:\\M\\a.txt\" konnte nicht in \"A.txt\""), std::u16string::npos)
        << U8(lauf.Konsole.Ausgabe);
    EXPECT_EQ(lauf.Fs.Baum(u"C:\\M\\"), Namen{u"a.txt"});
  }
}

// A number that the run frees is the lowest free one again: "S(1).mp3"
// moves away after "Sx.mp3" found it taken, and "Sxx.mp3" gets it.
TEST(ScanNumbering, AFreedNumberIsGivenAgain) {
  const std::vector<std::pair<std::u16string, int>> eintraege = {
      {u"S.mp3", 0}, {u"Sx.mp3", 0}, {u"S(1).mp3", 0}, {u"Sxx.mp3", 0}};
  const TStringList paare = {u"x", u"", u"(1)", u"y"};
  for (bool moveAntwortet : {false, true}) {
    SCOPED_TRACE(moveAntwortet);
    const TLaufBild e = Lauf(eintraege, paare, BereichDateien | BereichOrdner, moveAntwortet);
    EXPECT_EQ(e.Baum, (Namen{u"S(1).mp3", u"S(2).mp3", u"S.mp3", u"Sy.mp3"}));
    EXPECT_EQ(e.Log, (Namen{u"C:\\M\\Sx.mp3\tC:\\M\\S(2).mp3", u"C:\\M\\S(1).mp3\tC:\\M\\Sy.mp3",
                            u"C:\\M\\Sxx.mp3\tC:\\M\\S(1).mp3"}));
  }
}

// Many entries whose new names all collide: numbering asks the system no
// name twice, so the calls grow with the entries, not with their square.
TEST(ScanNumbering, CollidingNamesCostCallsInProportion) {
  for (int anzahl : {50, 500}) {
    TFakeLauf lauf;
    lauf.Fs.GrossKleinEgal = false;
    for (int i = 0; i < anzahl; ++i) lauf.Fs.Datei(u"C:\\M\\S_" + Utf8ToU16(std::to_string(1000 + i)) + u".mp3");
    lauf.Paar(u"_", u"");
    for (char16_t z = u'0'; z <= u'9'; ++z) lauf.Paar(std::u16string(1, z), u"");
    lauf.Fs.Aufrufe = {};
    ScanOrdner(lauf.Lauf(), u"C:\\M\\");
    ASSERT_EQ(lauf.Zaehler.AnzahlDateien, anzahl);
    EXPECT_TRUE(lauf.Fs.Existiert(u"C:\\M\\S(" + Utf8ToU16(std::to_string(anzahl - 1)) + u").mp3"));
    SCOPED_TRACE(anzahl);
    EXPECT_LE(lauf.Fs.Aufrufe.MoveEintrag + lauf.Fs.Aufrufe.GetAttribute, 4 * anzahl);
  }
}
}  // namespace
