// What every platform backend must do, by Windows semantics, checked
// against a real temporary folder. The same cases run natively and, with the
// Windows backend, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"

namespace fs = std::filesystem;

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  TDateiSystem& S = PlatformDatei();
  TProzessSystem& Prozess = PlatformProzess();
  TTempOrdner T;
  const std::u16string& P = T.Pfad();

  std::u16string Voll(std::u16string_view pfad) {
    auto voll = S.GetFullPath(pfad);
    EXPECT_TRUE(voll) << U8(std::u16string(pfad)) << " fehler " << voll.Fehler();
    return *voll;
  }

  // The attribute flags, or -1 when they cannot be read.
  int64_t Attribute(const std::u16string& pfad, bool linkFolgen) {
    auto a = S.GetAttribute(pfad, linkFolgen);
    return a ? int64_t(*a) : -1;
  }

  // A listing that fails (with its code) leaves the entries it gave before.
  TErgebnis Liste(const std::u16string& suchpfad, std::vector<TVerzeichnisEintrag>& eintraege) {
    return S.ListEintraege(suchpfad, [&](const TVerzeichnisEintrag& e) { eintraege.push_back(e); });
  }

  std::vector<TVerzeichnisEintrag> Liste(const std::u16string& suchpfad) {
    std::vector<TVerzeichnisEintrag> eintraege;
    TErgebnis e = Liste(suchpfad, eintraege);
    EXPECT_TRUE(e) << U8(suchpfad) << " fehler " << e.Fehler();
    return eintraege;
  }

  static const TVerzeichnisEintrag* Finde(const std::vector<TVerzeichnisEintrag>& liste, std::u16string_view name) {
    auto it = std::find_if(liste.begin(), liste.end(), [&](auto& e) { return e.Name == name; });
    return it == liste.end() ? nullptr : &*it;
  }

  // The whole file through OpenLeseDatei, as the program reads its list
  // file and log; the code of the open or of the read when either fails.
  TOder<std::string> LiesGanz(const std::u16string& pfad) {
    auto datei = S.OpenLeseDatei(pfad);
    if (!datei) return Fehlschlag(datei.Fehler());
    std::string inhalt;
    if (TErgebnis e = (*datei)->Lies(0, (*datei)->Groesse(), inhalt); !e) return Fehlschlag(e.Fehler());
    return inhalt;
  }

  // The file held; made new and empty when it is missing.
  std::unique_ptr<THalteDatei> Halte(const std::u16string& pfad) {
    auto datei = S.GetAttribute(pfad, false) ? S.OpenDateiExklusiv(pfad) : S.CreateDateiExklusiv(pfad, "");
    EXPECT_TRUE(datei) << U8(pfad) << " fehler " << datei.Fehler();
    return datei ? std::move(*datei) : nullptr;
  }
};

std::u16string LetzterName(const std::u16string& pfad) { return pfad.substr(pfad.find_last_of(u"\\:") + 1); }

// Makes a folder the process's current folder while it lives.
class TAktuellerOrdner {
 public:
  explicit TAktuellerOrdner(const fs::path& ordner) : FAlt(fs::current_path()) { fs::current_path(ordner); }
  ~TAktuellerOrdner() { fs::current_path(FAlt); }

 private:
  fs::path FAlt;
};

// --- Full-path expansion -------------------------------------------------------

TEST_F(PlatformTest, FullPathOfAbsolutePaths) {
  ASSERT_GE(P.size(), 4u);
  ASSERT_EQ(P[1], u':');
  const std::u16string laufwerk = P.substr(0, 3);  // "X:\"
  std::u16string mitSchraegstrich = P;
  std::replace(mitSchraegstrich.begin(), mitSchraegstrich.end(), u'\\', u'/');
  const struct {
    std::u16string ein, aus;
  } faelle[] = {
      {P, P},                                  // trailing "\" stays
      {P + u"a\\..\\b.txt", P + u"b.txt"},     // ".." resolved
      {P + u"a\\.\\b", P + u"a\\b"},           // "." resolved
      {P + u"a\\.\\", P + u"a\\"},
      {P + u"a\\b\\..\\..", P.substr(0, P.size() - 1)},
      {P + u"a\\\\b", P + u"a\\b"},            // doubled separator
      {mitSchraegstrich + u"a/b", P + u"a\\b"},  // "/" is a separator
      {P + u"*.txt", P + u"*.txt"},            // wildcards left alone
      {P + u"a?\\*.*", P + u"a?\\*.*"},
      {laufwerk + u"..\\x", laufwerk + u"x"},  // ".." stops at the root
      {laufwerk + u"..", laufwerk},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.ein));
    EXPECT_EQ(U8(Voll(f.ein)), U8(f.aus));
  }
}

TEST_F(PlatformTest, FullPathOfRelativePathsUsesTheCurrentFolder) {
  T.Ordner(u"unter");
  TAktuellerOrdner hier(T.Nativ(u"unter"));
  const std::u16string unter = P + u"unter";
  EXPECT_EQ(U8(Voll(u"x\\y.txt")), U8(unter + u"\\x\\y.txt"));
  EXPECT_EQ(U8(Voll(u"x/y.txt")), U8(unter + u"\\x\\y.txt"));
  EXPECT_EQ(U8(Voll(u".")), U8(unter));
  EXPECT_EQ(U8(Voll(u"..\\a.txt")), U8(P + u"a.txt"));
  EXPECT_EQ(U8(Voll(u"*.mp3")), U8(unter + u"\\*.mp3"));
  // A rooted path without drive letter lies on the current folder's drive.
  EXPECT_EQ(U8(Voll(u"\\a\\b")), U8(P.substr(0, 2) + u"\\a\\b"));
}

TEST_F(PlatformTest, FullPathOfEmptyPathIsEmpty) { EXPECT_EQ(Voll(u""), u""); }

// --- Attributes -------------------------------------------------------------------

TEST_F(PlatformTest, AttributesOfFileAndFolder) {
  T.Datei(u"datei.txt", "abc");
  T.Ordner(u"ordner");
  auto datei = S.GetAttribute(P + u"datei.txt", true);
  ASSERT_TRUE(datei);
  EXPECT_EQ(datei.Fehler(), 0u);
  EXPECT_EQ(*datei & (faDirectory | faReadOnly | faReparsePoint), 0u);
  int64_t ordner = Attribute(P + u"ordner", true);
  ASSERT_NE(ordner, -1);
  EXPECT_NE(ordner & faDirectory, 0);
  EXPECT_NE(Attribute(P + u"ordner\\", false), -1);
}

TEST_F(PlatformTest, AttributesOfMissingEntriesFailWithTheirCode) {
  T.Datei(u"datei.txt");
  const struct {
    std::u16string pfad;
    uint32_t code;
  } faelle[] = {
      {P + u"fehlt.txt", WinFehler::FileNotFound},
      {P + u"fehlt\\a.txt", WinFehler::PathNotFound},        // the folder is missing
      {P + u"datei.txt\\a.txt", WinFehler::PathNotFound},    // a file is no folder
      {P + u"a?b.txt", WinFehler::InvalidName},
      {P + u"a|b.txt", WinFehler::InvalidName},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.pfad));
    for (bool folgen : {true, false}) EXPECT_EQ(S.GetAttribute(f.pfad, folgen).Fehler(), f.code);
  }
}

TEST_F(PlatformTest, ReadOnlyFlagRoundTrip) {
  T.Datei(u"datei.txt", "x");
  const std::u16string datei = P + u"datei.txt";
  int64_t vorher = Attribute(datei, true);
  ASSERT_NE(vorher, -1);
  ASSERT_TRUE(S.SetAttribute(datei, static_cast<uint32_t>(vorher) | faReadOnly));
  EXPECT_NE(Attribute(datei, true) & faReadOnly, 0);
  ASSERT_TRUE(S.SetAttribute(datei, 0));  // what the rename step does first
  EXPECT_EQ(Attribute(datei, true) & faReadOnly, 0);
  ASSERT_TRUE(S.SetAttribute(datei, static_cast<uint32_t>(vorher)));
  EXPECT_EQ(Attribute(datei, true), vorher);
  EXPECT_EQ(S.SetAttribute(P + u"fehlt.txt", 0).Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(S.SetAttribute(P + u"fehlt\\a.txt", 0).Fehler(), WinFehler::PathNotFound);
}

// The rename step reads the flags, clears them and writes them back; every
// entry must come out with the flags it had, whatever the system makes of
// hidden names and folders.
TEST_F(PlatformTest, AttributesWrittenBackAreKept) {
  T.Datei(u"normal.txt");
  T.Datei(u".punkt");
  T.Ordner(u"ordner");
  T.Datei(u"schreibgeschuetzt.txt");
  ASSERT_TRUE(S.SetAttribute(P + u"schreibgeschuetzt.txt", faReadOnly));
  for (auto name : {u"normal.txt", u".punkt", u"ordner", u"schreibgeschuetzt.txt"}) {
    SCOPED_TRACE(U8(name));
    const std::u16string pfad = P + name;
    int64_t a = Attribute(pfad, true);
    ASSERT_NE(a, -1);
    EXPECT_TRUE(S.SetAttribute(pfad, 0));
    EXPECT_TRUE(S.SetAttribute(pfad, static_cast<uint32_t>(a)));
    EXPECT_EQ(Attribute(pfad, true), a);
  }
}

TEST_F(PlatformTest, CanOpenFilesAndFolders) {
  T.Datei(u"datei.txt");
  T.Ordner(u"ordner");
  EXPECT_TRUE(S.CanOpen(P + u"datei.txt"));
  EXPECT_TRUE(S.CanOpen(P + u"ordner"));
  EXPECT_FALSE(S.CanOpen(P + u"fehlt"));
  EXPECT_FALSE(S.CanOpen(P + u"fehlt\\a"));
}

// --- Listing ----------------------------------------------------------------------

TEST_F(PlatformTest, ListingShowsEveryEntryWithDotAndDotDot) {
  T.Datei(u"a.txt", "12345");
  T.Datei(u".versteckt");
  T.Ordner(u"ordner");
  T.Datei(u"ordner\\innen.txt");
  auto liste = Liste(P + u"*");
  std::vector<std::u16string> namen;
  for (auto& e : liste) namen.push_back(e.Name);
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::u16string>{u".", u"..", u".versteckt", u"a.txt", u"ordner"}));
  for (auto name : {u".", u"..", u"ordner"}) {
    SCOPED_TRACE(U8(name));
    EXPECT_NE(Finde(liste, name)->Attribute & faDirectory, 0u);
  }
  EXPECT_EQ(Finde(liste, u"a.txt")->Attribute & faDirectory, 0u);
  EXPECT_EQ(Finde(liste, u".versteckt")->Attribute & faDirectory, 0u);
}

TEST_F(PlatformTest, ListingWithPatternIgnoresAsciiCase) {
  T.Datei(u"a.txt", "12345");
  T.Datei(u"B.TXT", "1");
  T.Datei(u"c.doc");
  T.Ordner(u"d.txt");
  auto liste = Liste(P + u"*.txt");
  std::vector<std::u16string> namen;
  for (auto& e : liste) namen.push_back(e.Name);
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::u16string>{u"B.TXT", u"a.txt", u"d.txt"}));
  EXPECT_EQ(Finde(liste, u"a.txt")->Groesse, 5);
  EXPECT_NE(Finde(liste, u"d.txt")->Attribute & faDirectory, 0u);
  EXPECT_EQ(Liste(P + u"?.doc").size(), 1u);
}

TEST_F(PlatformTest, ListingOfOneNameGivesThatEntry) {
  T.Datei(u"a.txt", "12345");
  T.Ordner(u"ordner");
  auto datei = Liste(P + u"a.txt");
  ASSERT_EQ(datei.size(), 1u);
  EXPECT_EQ(datei[0].Name, u"a.txt");
  EXPECT_EQ(datei[0].Groesse, 5);
  EXPECT_EQ(datei[0].Attribute & faDirectory, 0u);
  auto ordner = Liste(P + u"ordner");
  ASSERT_EQ(ordner.size(), 1u);
  EXPECT_EQ(ordner[0].Name, u"ordner");
  EXPECT_NE(ordner[0].Attribute & faDirectory, 0u);
  EXPECT_EQ(ordner[0].Groesse, 0);
}

TEST_F(PlatformTest, ListingFailsWithItsCode) {
  T.Datei(u"a.txt");
  const struct {
    std::u16string suchpfad;
    uint32_t code;
  } faelle[] = {
      {P + u"fehlt\\*", WinFehler::PathNotFound},
      {P + u"a.txt\\*", 0},  // a file is no folder: Windows says 267, Wine 123, POSIX 3
      {P + u"fehlt.txt", WinFehler::FileNotFound},
      {P + u"*.zzz", WinFehler::FileNotFound},  // nothing matches
      {P, WinFehler::FileNotFound},             // no name at all
      {P + u"a?b\\*", WinFehler::InvalidName},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.suchpfad));
    std::vector<TVerzeichnisEintrag> eintraege;
    TErgebnis e = Liste(f.suchpfad, eintraege);
    EXPECT_FALSE(e);
    if (f.code != 0) {
      EXPECT_EQ(e.Fehler(), f.code);
    }
    EXPECT_TRUE(eintraege.empty());
  }
}

TEST_F(PlatformTest, SizeOfFileBeyond4GiB) {
  const int64_t groesse = (int64_t{5} << 30) + 3;
  {
    T.Datei(u"gross.bin");
    fs::resize_file(T.Nativ(u"gross.bin"), static_cast<uintmax_t>(groesse));  // sparse
  }
  auto liste = Liste(P + u"gross.bin");
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Groesse, groesse);
  liste = Liste(P + u"gross.*");
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Groesse, groesse);
}

// --- Moving -----------------------------------------------------------------------

TEST_F(PlatformTest, MoveRenamesFilesAndFolders) {
  T.Datei(u"alt.txt", "inhalt");
  T.Ordner(u"altordner");
  T.Datei(u"altordner\\x.txt", "x");
  EXPECT_TRUE(S.MoveEintrag(P + u"alt.txt", P + u"neu.txt"));
  EXPECT_TRUE(S.MoveEintrag(P + u"altordner", P + u"neuordner"));
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"neu.txt", u"neuordner/", u"neuordner/x.txt"}));
  EXPECT_EQ(T.Lies(u"neu.txt"), "inhalt");
}

TEST_F(PlatformTest, MoveToAnotherFolder) {
  T.Datei(u"a.txt", "a");
  T.Ordner(u"ziel");
  EXPECT_TRUE(S.MoveEintrag(P + u"a.txt", P + u"ziel\\b.txt"));
  EXPECT_TRUE(S.MoveEintrag(P + u"ziel\\b.txt", P + u"c.txt"));  // and back, as the undo does
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"c.txt", u"ziel/"}));
}

TEST_F(PlatformTest, MoveRefusesTakenAndInvalidNamesAndChangesNothing) {
  T.Datei(u"a.txt", "a");
  T.Datei(u"b.txt", "b");
  T.Ordner(u"ordner");
  const auto vorher = T.Baum();
  const struct {
    std::u16string alt, neu;
    uint32_t code;
  } faelle[] = {
      {P + u"a.txt", P + u"b.txt", WinFehler::AlreadyExists},
      {P + u"a.txt", P + u"ordner", WinFehler::AlreadyExists},
      {P + u"ordner", P + u"a.txt", WinFehler::AlreadyExists},
      {P + u"a.txt", P + u"a?.txt", WinFehler::InvalidName},
      {P + u"a.txt", P + u"a|b.txt", WinFehler::InvalidName},
      {P + u"a.txt", P + u"a*.txt", WinFehler::InvalidName},
      {P + u"fehlt.txt", P + u"c.txt", WinFehler::FileNotFound},
      {P + u"fehlt\\a.txt", P + u"c.txt", WinFehler::PathNotFound},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.neu));
    EXPECT_EQ(S.MoveEintrag(f.alt, f.neu).Fehler(), f.code);
  }
  EXPECT_EQ(T.Baum(), vorher);
  EXPECT_EQ(T.Lies(u"a.txt"), "a");
  EXPECT_EQ(T.Lies(u"b.txt"), "b");
}

// A backend may keep the folder of its last call at hand; a moved folder
// must still be reached only under its new name, and a new folder under the
// old name is the one meant by paths through that name.
TEST_F(PlatformTest, PathsThroughAMovedFolderMeanWhatIsThereNow) {
  T.Ordner(u"a");
  T.Ordner(u"a\\b");
  T.Datei(u"a\\b\\f.txt", "alt");
  ASSERT_TRUE(S.GetAttribute(P + u"a\\b\\f.txt", false));
  ASSERT_TRUE(S.MoveEintrag(P + u"a", P + u"z"));
  EXPECT_EQ(S.GetAttribute(P + u"a\\b\\f.txt", false).Fehler(), WinFehler::PathNotFound);
  EXPECT_FALSE(S.MoveEintrag(P + u"a\\b\\f.txt", P + u"a\\b\\g.txt"));
  EXPECT_TRUE(S.GetAttribute(P + u"z\\b\\f.txt", false));

  ASSERT_TRUE(S.MoveEintrag(P + u"z\\b", P + u"z\\c"));
  T.Ordner(u"z\\b");
  T.Datei(u"z\\b\\f.txt", "neu");
  EXPECT_TRUE(S.MoveEintrag(P + u"z\\b\\f.txt", P + u"z\\b\\g.txt"));
  EXPECT_TRUE(S.DeleteDatei(P + u"z\\b\\g.txt"));
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"z/", u"z/b/", u"z/c/", u"z/c/f.txt"}));
  EXPECT_EQ(T.Lies(u"z\\c\\f.txt"), "alt");

  // Another process moves the folder away, and a move of this one puts a
  // folder under its name.
  ASSERT_TRUE(S.GetAttribute(P + u"z\\c\\f.txt", false));
  fs::rename(T.Nativ(u"z\\c"), T.Nativ(u"z\\d"));
  T.Datei(u"z\\b\\f.txt", "neu");
  ASSERT_TRUE(S.MoveEintrag(P + u"z\\b", P + u"z\\c"));
  EXPECT_TRUE(S.SetAttribute(P + u"z\\c\\f.txt", faReadOnly));
  EXPECT_TRUE(Attribute(P + u"z\\c\\f.txt", false) & faReadOnly);
  EXPECT_FALSE(Attribute(P + u"z\\d\\f.txt", false) & faReadOnly);
  EXPECT_TRUE(S.SetAttribute(P + u"z\\c\\f.txt", 0));
}

// --- Reading files ---------------------------------------------------------------------

// The whole file, as the program reads its list file and its log.
TEST_F(PlatformTest, OpenLeseDateiGivesTheWholeFile) {
  const std::string bytes("a\0b\r\n\xE4\xFF", 7);
  T.Datei(u"datei.bin", bytes);
  T.Datei(u"leer.txt");
  EXPECT_EQ(LiesGanz(P + u"datei.bin").Oder("<fehlt>"), bytes);
  EXPECT_EQ(LiesGanz(P + u"leer.txt").Oder("<fehlt>"), "");
}

// Parts at offsets, fewer bytes only at the end; others may go on reading.
TEST_F(PlatformTest, OpenLeseDateiReadsPartsAtOffsets) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  T.Datei(u"datei.bin", bytes);
  T.Datei(u"leer.txt");
  auto offen = S.OpenLeseDatei(P + u"datei.bin");
  ASSERT_TRUE(offen);
  TLeseDatei& datei = **offen;
  EXPECT_EQ(datei.Groesse(), bytes.size());
  const size_t n = bytes.size();
  const struct {
    size_t offset, anzahl;
  } faelle[] = {{n - 5, 5}, {0, 3}, {70001, 130000}, {1, n}, {n - 2, 10}, {n, 4}, {n + 100, 4}, {5, 0}};
  for (auto& f : faelle) {
    SCOPED_TRACE(std::to_string(f.offset) + "+" + std::to_string(f.anzahl));
    std::string teil = "alt";
    EXPECT_TRUE(datei.Lies(f.offset, f.anzahl, teil));
    EXPECT_TRUE(teil == (f.offset < n ? bytes.substr(f.offset, f.anzahl) : std::string()));
  }
  EXPECT_TRUE(LiesGanz(P + u"datei.bin"));
  auto zweite = S.OpenLeseDatei(P + u"datei.bin");
  ASSERT_TRUE(zweite);
  auto leer = S.OpenLeseDatei(P + u"leer.txt");
  ASSERT_TRUE(leer);
  EXPECT_EQ((*leer)->Groesse(), 0u);
  std::string inhalt = "alt";
  EXPECT_TRUE((*leer)->Lies(0, 10, inhalt));
  EXPECT_EQ(inhalt, "");
}

// A folder is no file to read, as on Windows.
TEST_F(PlatformTest, OpenLeseDateiFailsWithItsCode) {
  T.Ordner(u"ordner");
  const struct {
    std::u16string pfad;
    uint32_t code;
  } faelle[] = {
      {P + u"fehlt.txt", WinFehler::FileNotFound},
      {P + u"fehlt\\a.txt", WinFehler::PathNotFound},
      {P + u"ordner", WinFehler::AccessDenied},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.pfad));
    EXPECT_EQ(S.OpenLeseDatei(f.pfad).Fehler(), f.code);
  }
}

TEST_F(PlatformTest, DeleteDatei) {
  T.Datei(u"weg.txt");
  T.Ordner(u"ordner");
  EXPECT_TRUE(S.DeleteDatei(P + u"weg.txt"));
  EXPECT_EQ(S.DeleteDatei(P + u"weg.txt").Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(S.DeleteDatei(P + u"ordner").Fehler(), WinFehler::AccessDenied);  // folders are not files
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"ordner/"}));
}

// --- The log's side file: held, replacing, removed; file identity ----------------------

TEST_F(PlatformTest, OpenDateiExklusivHoldsAgainstEveryOther) {
  T.Datei(u"s.neu", "alt");
  auto datei = Halte(P + u"s.neu");
  ASSERT_TRUE(datei);
  EXPECT_EQ(datei->Lies(1000).Oder("<fehlt>"), "alt");  // the content stays, and writes go to its end
  EXPECT_TRUE(datei->Write("+neu"));
  EXPECT_EQ(datei->Lies(1000).Oder("<fehlt>"), "alt+neu");
  EXPECT_TRUE(S.IsDateiGehalten(P + u"s.neu").Oder(false));
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"s.neu").Fehler(), WinFehler::SharingViolation);
  datei.reset();
  auto gehalten = S.IsDateiGehalten(P + u"s.neu");
  ASSERT_TRUE(gehalten);
  EXPECT_FALSE(*gehalten);
  EXPECT_EQ(T.Lies(u"s.neu"), "alt+neu");
  // A missing file is not made by the open: the create makes it, with its
  // content, held from the start, and never where anything is.
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"n.neu").Fehler(), WinFehler::FileNotFound);
  EXPECT_FALSE(T.Existiert(u"n.neu"));
  auto neu = S.CreateDateiExklusiv(P + u"n.neu", "erste");
  ASSERT_TRUE(neu);
  EXPECT_TRUE(S.IsDateiGehalten(P + u"n.neu").Oder(false));
  EXPECT_EQ(S.CreateDateiExklusiv(P + u"n.neu", "").Fehler(), WinFehler::FileExists);
  EXPECT_EQ(S.CreateDateiExklusiv(P + u"s.neu", "").Fehler(), WinFehler::FileExists);
  EXPECT_TRUE((*neu)->Write("+x"));
  EXPECT_EQ((*neu)->Lies(5).Fehler(), WinFehler::FileTooLarge);
  EXPECT_TRUE((*neu)->Schliesse());
  neu->reset();
  EXPECT_EQ(T.Lies(u"n.neu"), "erste+x");
  EXPECT_EQ(T.Lies(u"s.neu"), "alt+neu");
  EXPECT_EQ(S.IsDateiGehalten(P + u"fehlt.txt").Fehler(), WinFehler::FileNotFound);
}

TEST_F(PlatformTest, OpenDateiExklusivFailsWithItsCodeAndMakesNothing) {
  T.Ordner(u"ordner");
  const struct {
    std::u16string pfad;
    uint32_t code;
  } faelle[] = {
      {P + u"fehlt\\a.txt", WinFehler::PathNotFound},
      {P + u"ordner", WinFehler::AccessDenied},
      {P + u"a?.txt", WinFehler::InvalidName},
      {P + u"a<b.txt", WinFehler::InvalidName},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.pfad));
    EXPECT_EQ(S.OpenDateiExklusiv(f.pfad).Fehler(), f.code);
  }
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"ordner/"}));
}

// Bytes as they are (a NUL among them), an empty write, and a cut back to
// a length from where the writes go on.
TEST_F(PlatformTest, HeldFileWritesAppendsAndTruncates) {
  {
    auto datei = Halte(P + u"neu.txt");
    ASSERT_TRUE(datei);
    EXPECT_TRUE(datei->Write("abc"));
    EXPECT_TRUE(datei->Write(std::string("d\0e", 3)));
    EXPECT_TRUE(datei->Write(""));
    EXPECT_EQ(datei->Lies(1000).Oder("<fehlt>"), std::string("abcd\0e", 6));
    EXPECT_TRUE(datei->Truncate(2));
    EXPECT_TRUE(datei->Write("X"));
  }
  EXPECT_EQ(T.Lies(u"neu.txt"), "abX");
}

// The replace keeps the file open and held under its new name, over an
// existing file, a hidden one included.
TEST_F(PlatformTest, ErsetzeTakesThePlaceAndStaysHeld) {
  for (std::u16string ziel : {u"r.log", u".versteckt.log", u"neu.log"}) {
    SCOPED_TRACE(U8(ziel));
    if (ziel != u"neu.log") T.Datei(ziel, "vorher");
    auto datei = Halte(P + ziel + u".neu");
    ASSERT_TRUE(datei);
    EXPECT_TRUE(datei->Write("eins"));
    EXPECT_TRUE(datei->Ersetze(P + ziel));
    EXPECT_FALSE(T.Existiert(ziel + u".neu"));
    EXPECT_EQ(datei->Lies(1000).Oder("<fehlt>"), "eins");
    EXPECT_TRUE(S.IsDateiGehalten(P + ziel).Oder(false));
    EXPECT_FALSE(S.OpenDateiExklusiv(P + ziel));
    EXPECT_TRUE(datei->Write("zwei"));
    EXPECT_TRUE(datei->Truncate(5));
    datei.reset();
    EXPECT_EQ(T.Lies(ziel), "einsz");
    EXPECT_FALSE(S.IsDateiGehalten(P + ziel).Oder(true));
  }
}

TEST_F(PlatformTest, LoescheRemovesTheHeldFile) {
  auto datei = Halte(P + u"weg.neu");
  ASSERT_TRUE(datei);
  EXPECT_TRUE(datei->Write("x"));
  EXPECT_TRUE(datei->Loesche());
  datei.reset();
  EXPECT_EQ(T.Baum(), std::vector<std::u16string>{});
}

TEST_F(PlatformTest, IdentityFollowsTheFileNotThePath) {
  T.Datei(u"a.txt", "a");
  T.Datei(u"b.txt", "b");
  T.Ordner(u"o");
  T.Datei(u"o\\c.txt", "c");
  auto a = S.GetIdentitaet(P + u"a.txt", false);
  auto a2 = S.GetIdentitaet(P + u"o\\..\\a.txt", false);
  auto b = S.GetIdentitaet(P + u"b.txt", false);
  ASSERT_TRUE(a && a2 && b);
  EXPECT_EQ(*a, *a2);
  EXPECT_FALSE(*a == *b);
  EXPECT_EQ(LetzterName(a->Pfad), u"a.txt");
  // A folder reached through a link (where the test can make one: the
  // Windows build under Wine cannot).
  std::error_code ec;
  fs::create_directory_symlink(T.Nativ(u"o"), T.Nativ(u"zu-o"), ec);
  if (!ec) {
    auto c = S.GetIdentitaet(P + u"o\\c.txt", false);
    auto c2 = S.GetIdentitaet(P + u"zu-o\\c.txt", false);
    ASSERT_TRUE(c && c2);
    EXPECT_EQ(*c, *c2);
    auto ziel = S.GetIdentitaet(P + u"zu-o", true);
    ASSERT_TRUE(ziel);
    EXPECT_EQ(LetzterName(ziel->Pfad), u"o");  // links resolved
  }
  {
    TAktuellerOrdner hier(T.Nativ());
    auto relativ = S.GetIdentitaet(u"a.txt", false);
    ASSERT_TRUE(relativ);
    EXPECT_EQ(*relativ, *a);
  }
  EXPECT_EQ(S.GetIdentitaet(P + u"fehlt.txt", false).Fehler(), WinFehler::FileNotFound);
}

// --- Drives and the process ------------------------------------------------------------

TEST_F(PlatformTest, DriveSizes) {
  EXPECT_GT(S.GetLaufwerkGroesse(P.substr(0, 3)).Oder(-1), 0);
  {
    TAktuellerOrdner hier(T.Nativ());
    EXPECT_GT(S.GetLaufwerkGroesse(u"\\").Oder(-1), 0);  // the current folder's drive
  }
  EXPECT_FALSE(S.GetLaufwerkGroesse(u"Q:\\"));  // no volume uses Q:
  EXPECT_FALSE(S.GetLaufwerkGroesse(u"\\\\kein-server\\share\\"));
}

TEST_F(PlatformTest, ProgrammPfadNamesAnExistingFile) {
  std::u16string programm = Prozess.GetProgrammPfad();
  ASSERT_FALSE(programm.empty());
  EXPECT_EQ(Voll(programm), programm);
  int64_t a = Attribute(programm, true);
  ASSERT_NE(a, -1);
  EXPECT_EQ(a & faDirectory, 0);
}

TEST_F(PlatformTest, SetFehlermodusReturnsThePreviousMode) {
  uint32_t alt = Prozess.SetFehlermodus(SEM_FAILCRITICALERRORS_);
  EXPECT_EQ(Prozess.SetFehlermodus(alt), SEM_FAILCRITICALERRORS_);
}

// --- Text ------------------------------------------------------------------------------

TEST_F(PlatformTest, UpperCaseKeepsTheLength) {
  std::u16string text = u"abc xyz \u00e4\u00f6\u00fc \u00ff \u00df 123";
  Prozess.UpperCase(text);
  EXPECT_EQ(text, u"ABC XYZ \u00c4\u00d6\u00dc \u0178 \u00df 123");
}

// The code pages of rich-text files and list files: single- and double-byte
// ones, the ISO and KOI8 ones, UTF-8; an unknown one is read as the Western
// one.
TEST_F(PlatformTest, DecodeCodepage) {
  const struct {
    uint32_t codepage;
    std::string bytes;
    std::u16string text;
  } faelle[] = {
      {1252, "\x80 \xE4", u"\u20ac \u00e4"},
      {1252, "", u""},
      {1250, "\x8A\xB9", u"\u0160\u0105"},
      {1251, "\xC0", u"\u0410"},
      {850, "\x84\x94", u"\u00e4\u00f6"},
      {437, "\x81\x9B", u"\u00fc\u00a2"},
      {932, "\x82\xA0\x83\x41", u"\u3042\u30a2"},
      {936, "\xC4\xE3", u"\u4f60"},
      {949, "\xB0\xA1", u"\uac00"},
      {950, "\xA4\xA4", u"\u4e2d"},
      {65001, "\xC3\xA4", u"\u00e4"},
      {28592, "\xA9", u"\u0160"},
      {20866, "\xC1", u"\u0430"},
      {12345, "\x80\xE4", u"\u20ac\u00e4"},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.codepage);
    EXPECT_EQ(Prozess.DecodeCodepage(f.codepage, f.bytes), f.text);
  }
}

}  // namespace
