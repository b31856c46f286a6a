#include "rename/XoTestlaufSicht.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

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

namespace {
uint32_t AlleGleich(std::u16string_view) { return 7; }
uint32_t NurLaenge(std::u16string_view s) { return static_cast<uint32_t>(s.size()); }

std::u16string Gross(std::u16string s) {
  ProzessSystem().UpperCase(s);
  return s;
}

// The packed store answers as a map of names would: with hashes that all
// collide or collide by length, with names long enough that the buffer
// needs many blocks, where letter case counts and where it does not.
TEST(TestlaufSichtTest, PackedStoreAnswersAsAMapOfNames) {
  TFakeLauf lauf;  // for upper-casing
  struct TFall {
    const char* Name;
    bool Genau;
    TTestlaufDateien::THash Hash;
    size_t Laenge;  // of the names
  };
  const TFall faelle[] = {
      {"own hash, letter case counts", true, nullptr, 8},
      {"own hash, letter case ignored", false, nullptr, 8},
      {"all hashes equal", false, AlleGleich, 8},
      {"hashes equal by length, long names", true, NurLaenge, 250},
  };
  for (const TFall& f : faelle) {
    SCOPED_TRACE(f.Name);
    TTestlaufDateien d(f.Genau, f.Hash);
    const size_t n = f.Hash ? 300 : 3000;
    auto name = [&](size_t i, char16_t a) {
      std::u16string s(f.Laenge, a);
      for (size_t j = 0; j < 6; ++j, i /= 10) s[j] = char16_t(u'0' + i % 10);
      return s;
    };
    auto k = [&](const std::u16string& s) { return f.Genau ? s : Gross(s); };
    // Every old name i moves away to a new name i; i and the new name of i
    // differ in letter case alone.
    for (size_t i = 0; i < n; ++i) {
      d.SetWeg(name(i, u'a'), k(name(i, u'a')));
      d.SetNeu(name(i, u'A'), k(name(i, u'A')), u"C:\\M\\", name(i, u'a'));
    }
    EXPECT_EQ(d.Zahl(), 2 * n);
    TTestlaufDateien::TZugang z;
    for (size_t i = 0; i < n; i += 7) {
      ASSERT_TRUE(d.IsWeg(k(name(i, u'a'))));
      ASSERT_TRUE(d.FindNeu(k(name(i, u'A')), z));
      EXPECT_EQ(z.Name, name(i, u'A'));
      EXPECT_EQ(z.EchterOrdner, u"C:\\M\\");
      EXPECT_EQ(z.EchterName, name(i, u'a'));
      // Equal in letter case where that does not count.
      EXPECT_EQ(d.IsWeg(k(name(i, u'A'))), !f.Genau);
      EXPECT_EQ(d.FindNeu(k(name(i, u'a')), z), !f.Genau);
      EXPECT_FALSE(d.IsWeg(k(name(i, u'b'))));
      EXPECT_FALSE(d.FindNeu(k(name(i, u'b')), z));
    }
    // Names freed and taken again, a name back where it was: the records
    // left behind answer nothing.
    for (size_t i = 0; i < n; i += 2) {
      ASSERT_TRUE(d.EraseNeu(k(name(i, u'A'))));
      ASSERT_TRUE(d.EraseWeg(k(name(i, u'a'))));
      EXPECT_FALSE(d.EraseWeg(k(name(i, u'a'))));
    }
    for (size_t i = 0; i < n; i += 4) d.SetNeu(name(i, u'A'), k(name(i, u'A')), u"C:\\N\\", name(i, u'x'));
    EXPECT_EQ(d.Zahl(), n + (n + 3) / 4);
    for (size_t i = 0; i < n; ++i) {
      const bool neu = i % 4 == 0 || i % 2 == 1;
      ASSERT_EQ(d.IsWeg(k(name(i, u'a'))), i % 2 == 1) << i;
      ASSERT_EQ(d.FindNeu(k(name(i, u'A')), z), neu) << i;
      if (neu) {
        EXPECT_EQ(z.EchterName, name(i, i % 2 ? u'a' : u'x'));
        EXPECT_EQ(z.EchterOrdner, i % 2 ? u"C:\\M\\" : u"C:\\N\\");
      }
    }
    size_t gezeigt = 0;
    d.ForEachNeu([&](const TTestlaufDateien::TZugang&) { ++gezeigt; });
    EXPECT_EQ(gezeigt, n / 2 + (n + 3) / 4);
    d.Clear();
    EXPECT_EQ(d.Zahl(), 0u);
    EXPECT_FALSE(d.IsWeg(k(name(1, u'a'))));
  }
}

// Random notes, erasures and lookups on few names with few hashes, against
// plain maps: every answer the same, also after the tables grew and erased
// slots were reused.
TEST(TestlaufSichtTest, PackedStoreAgainstMapsOnRandomSteps) {
  TFakeLauf lauf;
  std::mt19937 zufall(20261218);
  for (bool genau : {true, false}) {
    SCOPED_TRACE(genau ? "letter case counts" : "letter case ignored");
    TTestlaufDateien d(genau, [](std::u16string_view s) { return uint32_t(s.empty() ? 0 : s.back() % 3); });
    std::map<std::u16string, std::u16string> weg;                             // key -> name
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> neu;  // key -> name, real name
    auto zufallsName = [&] {
      std::u16string s;
      for (int i = std::uniform_int_distribution<int>(1, 3)(zufall); i > 0; --i)
        s += u"aAbB\u00e4"[std::uniform_int_distribution<int>(0, 4)(zufall)];
      return s;
    };
    for (int schritt = 0; schritt < 20000; ++schritt) {
      const std::u16string name = zufallsName(), k = genau ? name : Gross(name);
      TTestlaufDateien::TZugang z;
      switch (std::uniform_int_distribution<int>(0, 4)(zufall)) {
        case 0:
          d.SetWeg(name, k);
          weg.try_emplace(k, name);
          break;
        case 1:
          ASSERT_EQ(d.EraseWeg(k), weg.erase(k) == 1);
          break;
        case 2: {
          const std::u16string echt = zufallsName();
          d.SetNeu(name, k, u"C:\\M\\", echt);
          neu[k] = {name, echt};
          break;
        }
        case 3:
          ASSERT_EQ(d.EraseNeu(k), neu.erase(k) == 1);
          break;
        default:
          ASSERT_EQ(d.IsWeg(k), weg.count(k) == 1);
          ASSERT_EQ(d.FindNeu(k, z), neu.count(k) == 1);
          if (neu.count(k)) {
            EXPECT_EQ(z.Name, neu[k].first);
            EXPECT_EQ(z.EchterName, neu[k].second);
          }
      }
      ASSERT_EQ(d.Zahl(), weg.size() + neu.size());
    }
    std::map<std::u16string, std::u16string> gezeigt;
    d.ForEachNeu([&](const TTestlaufDateien::TZugang& z) { gezeigt[z.Name] = z.EchterName; });
    std::map<std::u16string, std::u16string> erwartet;
    for (const auto& [k, n] : neu) erwartet[n.first] = n.second;
    EXPECT_EQ(gezeigt, erwartet);
  }
}

// Names are packed in one to three bytes per code unit: every name comes
// back as it was, lone surrogates included, and two names that differ in
// one code unit stay apart.
TEST(TestlaufSichtTest, PackedStoreKeepsEveryCodeUnit) {
  TFakeLauf lauf;
  const std::u16string namen[] = {u"\u00e4\u00df.txt",
                                  u"\u20ac\uffff",
                                  u"\U0001F600",
                                  std::u16string(1, char16_t(0xD800)) + u"x",
                                  std::u16string(1, char16_t(0xDFFF)),
                                  u"\u07ff\u0800\u007f\u0080",
                                  std::u16string(255, char16_t(0x4E2D))};
  for (bool genau : {true, false}) {
    TTestlaufDateien d(genau, AlleGleich);
    auto k = [&](const std::u16string& s) { return genau ? s : Gross(s); };
    for (const auto& n : namen) d.SetNeu(n, k(n), u"C:\\M\\", n + u"~");
    for (const auto& n : namen) {
      TTestlaufDateien::TZugang z;
      ASSERT_TRUE(d.FindNeu(k(n), z));
      EXPECT_EQ(z.Name, n);
      EXPECT_EQ(z.EchterName, n + u"~");
      std::u16string anders = n;
      anders.back() ^= 1;
      EXPECT_FALSE(d.FindNeu(k(anders), z));
    }
  }
}

// Sequences of moves in one folder, where letter case counts and where it
// does not: the listing and the count of moves noted after them.
TEST(TestlaufSichtTest, MovesThatFreeTakeAndReturnNames) {
  struct TFall {
    const char* Name;
    bool GrossKleinEgal;
    std::vector<std::pair<std::u16string, std::u16string>> Moves;  // names in C:\M
    Namen Liste;
    size_t Noted;
    std::u16string InhaltVonB;  // what b.txt reads, if it is there
  };
  const TFall faelle[] = {
      {"moved away and back", true, {{u"a.txt", u"x.txt"}, {u"x.txt", u"a.txt"}}, {u"a.txt", u"b.txt"}, 0, u"b"},
      {"moved back in other letters", true, {{u"a.txt", u"x.txt"}, {u"X.TXT", u"A.txt"}},
       {u"A.txt", u"b.txt"}, 2, u"b"},
      {"a name freed, then taken", true, {{u"b.txt", u"c.txt"}, {u"a.txt", u"b.txt"}}, {u"b.txt", u"c.txt"}, 4,
       u"a"},
      {"names swapped through a third", false,
       {{u"a.txt", u"t.txt"}, {u"b.txt", u"a.txt"}, {u"t.txt", u"b.txt"}}, {u"a.txt", u"b.txt"}, 4, u"a"},
      {"letter case counts", false, {{u"a.txt", u"B.txt"}}, {u"B.txt", u"b.txt"}, 2, u"b"},
      {"a chain of moves", true, {{u"a.txt", u"c.txt"}, {u"c.txt", u"d.txt"}, {u"D.txt", u"e.txt"}},
       {u"b.txt", u"e.txt"}, 2, u"b"},
  };
  for (const TFall& f : faelle) {
    SCOPED_TRACE(f.Name);
    TFakeLauf lauf;
    lauf.Fs.GrossKleinEgal = f.GrossKleinEgal;
    lauf.Fs.Datei(u"C:\\M\\a.txt", "a");
    lauf.Fs.Datei(u"C:\\M\\b.txt", "b");
    TTestlaufSicht sicht(lauf.Fs);
    for (const auto& [alt, neu] : f.Moves) ASSERT_TRUE(sicht.MoveEintrag(u"C:\\M\\" + alt, u"C:\\M\\" + neu));
    EXPECT_EQ(sicht.Moves(), f.Noted);
    std::string inhalt;
    auto datei = sicht.OpenLeseDatei(u"C:\\M\\b.txt");
    ASSERT_TRUE(datei);
    ASSERT_TRUE((*datei)->Lies(0, 10, inhalt));
    EXPECT_EQ(std::u16string(inhalt.begin(), inhalt.end()), f.InhaltVonB);
    EXPECT_EQ(Liste(sicht, u"C:\\M\\*"), f.Liste);
    for (const auto& name : f.Liste) EXPECT_TRUE(Da(sicht, u"C:\\M\\" + name)) << std::string(name.begin(), name.end());
  }
}

// Where names ignore letter case, the view refuses a move as taken exactly
// as the system does: a name taken in another spelling, a name freed in
// another spelling, the entry's own name in another spelling. Each move is
// made on the view and on a second system alike.
TEST(TestlaufSichtTest, RefusesTakenNamesAsTheSystemComparesThem) {
  TFakeLauf vorschau, lauf;  // names ignore letter case
  for (TFakeSystem* fs : {&vorschau.Fs, &lauf.Fs}) {
    fs->Datei(u"C:\\M\\a.txt");
    fs->Datei(u"C:\\M\\c.txt");
    fs->Datei(u"C:\\M\\d.txt");
  }
  TTestlaufSicht sicht(vorschau.Fs);
  const std::pair<std::u16string, std::u16string> moves[] = {
      {u"c.txt", u"A.TXT"}, {u"a.txt", u"A.Txt"}, {u"d.txt", u"a.txt"}, {u"A.TXT", u"z.txt"},
      {u"c.txt", u"a.TXT"}, {u"d.txt", u"Z.TXT"}, {u"d.txt", u"D.TXT"}, {u"Z.txt", u"z.TXT"},
  };
  for (const auto& [alt, neu] : moves) {
    SCOPED_TRACE(std::string(alt.begin(), alt.end()) + " -> " + std::string(neu.begin(), neu.end()));
    EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\" + alt, u"C:\\M\\" + neu).Fehler(),
              lauf.Fs.MoveEintrag(u"C:\\M\\" + alt, u"C:\\M\\" + neu).Fehler());
  }
  EXPECT_EQ(Liste(sicht, u"C:\\M\\*"), (Namen{u"D.TXT", u"a.TXT", u"z.TXT"}));
  EXPECT_EQ(Liste(sicht, u"C:\\M\\*"), Liste(lauf.Fs, u"C:\\M\\*"));
}

// A system whose names ignore letter case, with a folder that holds two
// spellings of one name (a Linux folder under Wine, a folder that tells
// case apart on Windows): the other spelling is another entry's.
TEST(TestlaufSichtTest, BothSpellingsInOneFolderAreTwoEntries) {
  struct TZweiSchreibungen : TDateiWeiterleitung {
    using TDateiWeiterleitung::TDateiWeiterleitung;
    bool IsNamenGenau() override { return false; }
  };
  TFakeLauf lauf;
  lauf.Fs.GrossKleinEgal = false;
  lauf.Fs.Datei(u"C:\\M\\a.txt");
  lauf.Fs.Datei(u"C:\\M\\A.TXT");
  lauf.Fs.Datei(u"C:\\M\\b.txt");
  TZweiSchreibungen echt(lauf.Fs);
  TTestlaufSicht sicht(echt);
  EXPECT_EQ(sicht.MoveEintrag(u"C:\\M\\a.txt", u"C:\\M\\A.TXT").Fehler(), WinFehler::AlreadyExists);
  EXPECT_TRUE(sicht.MoveEintrag(u"C:\\M\\b.txt", u"C:\\M\\B.txt"));
  EXPECT_EQ(Liste(sicht, u"C:\\M\\*"), (Namen{u"A.TXT", u"B.txt", u"a.txt"}));
}
}  // namespace
