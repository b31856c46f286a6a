// Faults injected into single system operations of whole runs on real
// folders: moves that fail, a log that cannot be created or fills the disk,
// listings that cannot be opened, console output that breaks. Whatever
// fails, the log on disk must be one that /R reads, a previous log that was
// not replaced stays as it was, and every rename on record can be undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <set>

#include "XoStoerung.h"
#include "XoTestHilfen.h"
#include "XoTestProgramm.h"
#include "platform/XoUnicode.h"
#include "program/XoProgramm.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"

namespace {

// The program's test system (recorded console, arguments) under the fault
// wrapper, with a record of the moves made and of those that failed for good.
struct TProgrammTeil {
  TProgrammSystem Programm;
};

class TStoerSystem : public TProgrammTeil, public TStoerung {
 public:
  TStoerSystem() : TStoerung(Programm, Programm) {}

  // Every move from this path fails.
  void ScheitereVon(const std::u16string& alt) { AufPfad(TStoerArt::Move, alt); }

  // Successful moves, and moves that failed for good or were refused (the
  // new name taken), "alt\tneu".
  std::vector<std::u16string> Moves, Gescheitert;
  std::u16string& Ausgabe = Programm.Ausgabe;

  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override {
    TErgebnis e = TStoerung::MoveEintrag(alt, neu);
    const bool ok = bool(e);
    std::u16string zeile = std::u16string(alt) + u"\t" + std::u16string(neu);
    if (!ok && !std::count(Gescheitert.begin(), Gescheitert.end(), zeile)) Gescheitert.push_back(zeile);
    // A move back (of a rename whose log could not take its place) undoes one.
    if (ok && !Moves.empty() && Moves.back() == std::u16string(neu) + u"\t" + std::u16string(alt))
      Moves.pop_back();
    else if (ok)
      Moves.push_back(zeile);
    return e;
  }
};

// The lines of a log file's bytes; false (the test failed) when the bytes
// are no complete log. No bytes at all: a log without lines.
bool LeseLog(const std::string& bytes, std::vector<std::u16string>& zeilen) {
  const bool vorher = ::testing::Test::HasNonfatalFailure();
  zeilen = bytes.empty() ? std::vector<std::u16string>{} : LiesLogZeilen(bytes);
  return vorher || !::testing::Test::HasNonfatalFailure();
}

// Each case gets a small tree in M\ (a renamed folder with content, a
// read-only file, a hidden one), a list that renames all of it, and the log
// of an earlier run.
class StoerungTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BaueBaum();
    T.Datei(u"liste.dat", "S -\r\nE _\r\n");
    AlterLog = std::string("\xFF\xFE", 2) + EncodeUtf16LE(u"Z:\\alt\\x\tZ:\\alt\\y\r\n");
    T.Datei(u"r.log", AlterLog);
    Vorher = Bild();
  }

  void BaueBaum() {
    T.Ordner(u"M\\Sub-x\\Tief-y");
    T.Datei(u"M\\a-1.txt", "eins");
    T.Datei(u"M\\b-2.txt", "zwei");
    T.Datei(u"M\\.d-4", "vier");
    T.Datei(u"M\\Sub-x\\c-3.txt", "drei");
    T.Datei(u"M\\Sub-x\\Tief-y\\e-5", "fünf");
    T.Datei(u"M\\Sub-x\\Tief-y\\e_5", "schon da");
    // Not through the backend: it may keep the bits of the file that stood
    // here before this tree was built.
    namespace fs = std::filesystem;
    fs::permissions(T.Nativ(u"M\\b-2.txt"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  std::u16string Log() const { return T.Pfad() + u"r.log"; }

  // One run of the program with these arguments in the system s.
  void Lauf(TStoerSystem& s, std::vector<std::u16string> argumente) {
    s.Programm.ProgrammPfad = T.Pfad() + u"bin\\umbenenner.exe";
    s.Programm.SetArgumente(std::move(argumente));
    // The command line is right: done (0) or something failed (1).
    int code = Hauptblock();
    EXPECT_TRUE(code == 0 || code == 1) << code;
  }
  void Umbenennen(TStoerSystem& s) {
    Lauf(s, {T.Pfad() + u"M\\*.*", u"/V", u"/L:" + T.Pfad() + u"liste.dat", u"/E:" + Log()});
  }
  void Rueckgaengig(TStoerSystem& s) { Lauf(s, {u"/R", u"/E:" + Log()}); }

  // Every entry below M\ with its content and attributes.
  std::map<std::u16string, std::string> Bild() const {
    std::map<std::u16string, std::string> bild;
    for (auto& rel : T.Baum()) {
      if (!rel.starts_with(u"M/")) continue;
      std::u16string pfad = rel;
      std::replace(pfad.begin(), pfad.end(), u'/', u'\\');
      if (pfad.ends_with(u'\\')) pfad.pop_back();
      int64_t a = PlatformDatei().GetAttribute(T.Pfad() + pfad, false).Oder(uint32_t(-1));
      bool ordner = rel.ends_with(u'/');
      bild[rel] = "attr=" + std::to_string(a & (faReadOnly | faHidden | faDirectory)) +
                  (ordner ? "" : " inhalt=" + T.Lies(pfad));
    }
    return bild;
  }

  // What must hold after a faulty rename run: the log on disk is the old
  // one untouched, or a complete log whose lines are the first moves of the
  // run in order (a line of a move that failed for good may stay where the
  // file could not be cut back: the undo passes over it without a word, as
  // the entry still holds the old path, unless another entry holds the new
  // one, which it then does not move); an undo brings back every entry
  // that is on record, and the whole tree when all are. Returns whether
  // every rename was on record.
  bool PruefeLogUndUndo(const TStoerSystem& s, const std::string& wozu) {
    SCOPED_TRACE(wozu);
    LoeseSeitendateiAuf(PlatformDatei(), Log());  // as the next run does at its start
    std::string bytes = T.Existiert(u"r.log") ? T.Lies(u"r.log") : "";
    std::vector<std::u16string> zeilen;
    if (s.Moves.empty()) {
      EXPECT_EQ(bytes, AlterLog) << "a run without renames keeps the previous log\n" << U8(s.Ausgabe);
    }
    size_t vermerkt = 0, gescheitert = 0;
    if (bytes != AlterLog) {
      bool lesbar = LeseLog(bytes, zeilen);
      EXPECT_TRUE(lesbar) << "kein lesbarer Log: " << bytes.size() << " Bytes\n" << U8(s.Ausgabe);
      if (!lesbar) return false;
      for (const auto& zeile : zeilen) {
        if (vermerkt < s.Moves.size() && zeile == s.Moves[vermerkt]) {
          ++vermerkt;
        } else if (std::count(s.Gescheitert.begin(), s.Gescheitert.end(), zeile)) {
          ++gescheitert;
        } else {
          ADD_FAILURE() << "Zeile ohne Umbenennung: " << U8(zeile) << "\n" << U8(s.Ausgabe);
          return false;
        }
      }
    }
    bool allesVermerkt = vermerkt == s.Moves.size();
    if (!s.Moves.empty() && bytes == AlterLog) allesVermerkt = false;
    if (bytes != AlterLog && !zeilen.empty()) {
      TStoerSystem undo;
      Rueckgaengig(undo);
      size_t meldungen = 0;
      for (size_t p = 0; (p = undo.Ausgabe.find(u"rückumbenannt werden", p)) != std::u16string::npos; ++p) ++meldungen;
      EXPECT_LE(meldungen, gescheitert) << U8(undo.Ausgabe);
    }
    if (allesVermerkt) {
      EXPECT_EQ(Bild(), Vorher) << U8(s.Ausgabe);
    }
    // Nothing is ever lost: the same number of entries, the same contents.
    auto inhalte = [](const std::map<std::u16string, std::string>& b) {
      std::multiset<std::string> m;
      for (auto& [pfad, wert] : b) m.insert(wert.substr(wert.find(' ') == std::string::npos ? 0 : wert.find(' ')));
      return m;
    };
    EXPECT_EQ(inhalte(Bild()), inhalte(Vorher));
    return allesVermerkt;
  }

  // Builds the tree anew after a case whose renames were not all on record,
  // and puts the previous log back.
  void StelleHer() {
    if (Bild() != Vorher) {
      namespace fs = std::filesystem;
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(T.Nativ(u"M"), ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(T.Nativ(u"M"), ec);
      BaueBaum();
    }
    ASSERT_EQ(Bild(), Vorher);
    T.Datei(u"r.log", AlterLog);
  }

  TTempOrdner T;
  std::string AlterLog;
  std::map<std::u16string, std::string> Vorher;
};

TEST_F(StoerungTest, EverythingComesBackWithoutFaults) {
  TStoerSystem s;
  Umbenennen(s);
  EXPECT_EQ(s.Moves.size(), 6u) << U8(s.Ausgabe);
  EXPECT_NE(s.Ausgabe.find(u"...OK.\r\n"), std::u16string::npos) << U8(s.Ausgabe);
  EXPECT_NE(Bild(), Vorher);
  PruefeLogUndUndo(s, "ohne");
}

// Every single move attempt, and every entry for good.
TEST_F(StoerungTest, FailingMoves) {
  TStoerSystem sauber;
  Umbenennen(sauber);
  int moves = sauber.Aufrufe(TStoerArt::Move);
  std::vector<std::u16string> alle = sauber.Moves;
  {
    TStoerSystem undo;
    Rueckgaengig(undo);
  }
  ASSERT_EQ(Bild(), Vorher);
  int injiziert = 0;
  for (int n = 1; n <= moves; ++n) {
    TStoerSystem s;
    s.Einmal(TStoerArt::Move, n);
    Umbenennen(s);
    EXPECT_EQ(s.Moves.size(), alle.size()) << "a move that fails once is tried again";
    EXPECT_TRUE(PruefeLogUndUndo(s, "Move " + std::to_string(n) + " schlägt einmal fehl"));
    injiziert += s.Injiziert;
    StelleHer();
  }
  for (auto& zeile : alle) {
    std::u16string alt = zeile.substr(0, zeile.find(u'\t'));
    std::u16string neu = zeile.substr(zeile.find(u'\t') + 1);
    TStoerSystem s;
    // The path the entry has when it is reached: its folder may have been renamed before.
    s.ScheitereVon(alt);
    Umbenennen(s);
    std::u16string meldung = Format(u"\r\nDie Datei \"%s\" konnte nicht in \"%s\" umbenannt werden, (Taste)...",
                                    {alt, ExtractFileName(neu)});
    EXPECT_NE(s.Ausgabe.find(meldung), std::u16string::npos) << U8(s.Ausgabe);
    EXPECT_NE(s.Ausgabe.find(u"...OK.\r\n"), std::u16string::npos);
    EXPECT_TRUE(PruefeLogUndUndo(s, "Moves von " + U8(alt) + " schlagen fehl"));
    injiziert += s.Injiziert;
    StelleHer();
  }
  std::cout << "Moves: " << injiziert << " injected faults" << std::endl;
}

// The log file cannot be created, a write fails part-way once (the disk was
// full for a moment) or for good, cutting it back fails, or it cannot take
// the previous log's place. Whatever fails, every rename is on record.
TEST_F(StoerungTest, LogdateiFaults) {
  TStoerSystem sauber;
  Umbenennen(sauber);
  int exklusiv = sauber.Aufrufe(TStoerArt::Exklusiv), anlegen = sauber.Aufrufe(TStoerArt::Anlegen);
  int writes = sauber.Aufrufe(TStoerArt::Write), truncates = sauber.Aufrufe(TStoerArt::Truncate);
  ASSERT_EQ(sauber.Aufrufe(TStoerArt::Ersetze), 1);
  {
    TStoerSystem undo;
    Rueckgaengig(undo);
  }
  ASSERT_EQ(Bild(), Vorher);
  T.Datei(u"r.log", AlterLog);
  ASSERT_GE(anlegen, 1);
  ASSERT_GE(writes, 1);
  const std::u16string fehlerBild = Format(u"Speichere Logdatei \"%s\"...<BEEP>Fehler!\r\nDie Logdatei \"%s\" konnte nicht erstellt werden!\r\n", {Log(), Log()});
  int injiziert = 0, faelle = 0;
  auto fall = [&](const std::string& name, auto stoere) {
    SCOPED_TRACE(name);
    TStoerSystem s;
    stoere(s);
    Umbenennen(s);
    ++faelle;
    injiziert += s.Injiziert;
    bool fehler = s.Ausgabe.find(fehlerBild) != std::u16string::npos;
    bool ok = s.Ausgabe.find(Format(u"Speichere Logdatei \"%s\"...OK.\r\n", {Log()})) != std::u16string::npos;
    EXPECT_TRUE(fehler != ok) << name << "\n" << U8(s.Ausgabe);
    EXPECT_TRUE(PruefeLogUndUndo(s, name));
    // A log that could not be written whole is reported; one reported as
    // saved holds every rename.
    if (ok) {
      std::vector<std::u16string> zeilen;
      EXPECT_TRUE(LeseLog(T.Lies(u"r.log"), zeilen) && zeilen.size() == s.Moves.size()) << name;
    }
    StelleHer();
  };
  for (int n = 1; n <= exklusiv; ++n)
    fall("exklusiv " + std::to_string(n), [&](auto& f) { f.Einmal(TStoerArt::Exklusiv, n); });
  for (int n = 1; n <= anlegen; ++n)
    fall("anlegen " + std::to_string(n), [&](auto& f) { f.Einmal(TStoerArt::Anlegen, n); });
  fall("jedes Create", [&](auto& f) { f.Ab(TStoerArt::Anlegen, 1); });
  fall("Schliessen", [&](auto& f) { f.Einmal(TStoerArt::Schliesse, 1); });
  for (int n = 1; n <= writes; ++n) {
    for (size_t teil : {size_t(0), size_t(1), size_t(7)}) {
      fall("Write " + std::to_string(n) + " einmal, " + std::to_string(teil) + " Bytes", [&](auto& f) {
        f.Einmal(TStoerArt::Write, n);
        f.WriteTeil = teil;
      });
      fall("Platte voll ab Write " + std::to_string(n) + ", " + std::to_string(teil) + " Bytes", [&](auto& f) {
        f.Ab(TStoerArt::Write, n);
        f.WriteTeil = teil;
      });
    }
  }
  // Cutting back a line: where a move found its new name taken (natively the
  // move answers that), and of a rename that failed for good.
  for (int n = 1; n <= truncates; ++n)
    fall("Truncate " + std::to_string(n), [&](auto& f) { f.Einmal(TStoerArt::Truncate, n); });
  const std::u16string scheitert = T.Pfad() + u"M\\a-1.txt";
  for (std::set<int> t : {std::set<int>{1}, {2}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}})
    fall("Truncates " + std::to_string(t.size()) + " mit Fehlschlag", [&](auto& f) {
      for (int n : t) f.Einmal(TStoerArt::Truncate, n);
      f.ScheitereVon(scheitert);
    });
  fall("Ersetzen", [&](auto& f) { f.Einmal(TStoerArt::Ersetze, 1); });
  fall("Ersetzen und Zurueckschieben", [&](auto& f) {
    f.Einmal(TStoerArt::Ersetze, 1);
    for (int n = 2; n <= 102; ++n) f.Einmal(TStoerArt::Move, n);  // the move back: the side file keeps the line
  });
  fall("Platte voll ab Write 4 mit Fehlschlag", [&](auto& f) {
    f.Ab(TStoerArt::Write, 4);
    f.WriteTeil = 3;
    f.ScheitereVon(scheitert);
  });
  std::cout << "Log: " << faelle << " runs, " << injiziert << " injected faults" << std::endl;
}

// The disk fills up after the first line: that line stays in the log, whole,
// and is undone; the walk ends at the entry whose line could not be written,
// and the save reports the failure.
TEST_F(StoerungTest, FullDiskKeepsTheWrittenLines) {
  TStoerSystem s;
  s.Ab(TStoerArt::Write, 1);  // the create holds the byte-order mark and the first line; 1: the second
  s.WriteTeil = 7;
  Umbenennen(s);
  ASSERT_EQ(s.Moves.size(), 1u);
  EXPECT_EQ(T.Lies(u"r.log"), std::string("\xFF\xFE", 2) + EncodeUtf16LE(s.Moves[0] + u"\r\n"));
  EXPECT_NE(s.Ausgabe.find(Format(u"...<BEEP>Fehler!\r\nDie Logdatei \"%s\" konnte nicht erstellt werden!\r\n", {Log()})),
            std::u16string::npos)
      << U8(s.Ausgabe);
  TStoerSystem undo;
  Rueckgaengig(undo);
  EXPECT_EQ(Bild(), Vorher) << U8(undo.Ausgabe);
}

// A folder that cannot be listed is passed over in silence.
TEST_F(StoerungTest, ListingWithoutAccess) {
  for (std::u16string ordner : {u"M\\", u"M\\Sub_x\\", u"M\\Sub_x\\Tief_y\\"}) {
    TStoerSystem s;
    s.AufPfad(TStoerArt::Liste, T.Pfad() + ordner);
    Umbenennen(s);
    EXPECT_GE(s.Injiziert, 1);
    EXPECT_EQ(s.Ausgabe.find(u"<BEEP>"), std::u16string::npos) << U8(s.Ausgabe);
    EXPECT_NE(s.Ausgabe.find(u"...OK.\r\n"), std::u16string::npos);
    EXPECT_TRUE(PruefeLogUndUndo(s, U8(ordner)));
    StelleHer();
  }
}

// Console output that fails from any call on (a closed pipe): the run ends
// without a crash, every rename is on record, and a run that renamed nothing
// keeps the previous log; also when the output breaks at the message of a
// failed rename in the middle of the walk.
TEST_F(StoerungTest, OutputBreaksOff) {
  int laeufe = 0, injiziert = 0;
  for (bool mitFehlschlag : {false, true}) {
    const std::u16string scheitert = T.Pfad() + u"M\\Sub-x";
    TStoerSystem sauber;
    if (mitFehlschlag) sauber.ScheitereVon(scheitert);
    Umbenennen(sauber);
    int ausgaben = sauber.Aufrufe(TStoerArt::Ausgabe);
    StelleHer();
    for (int n = 1; n <= ausgaben; ++n) {
      TStoerSystem s;
      if (mitFehlschlag) s.ScheitereVon(scheitert);
      s.Ab(TStoerArt::Ausgabe, n);
      Umbenennen(s);
      EXPECT_TRUE(PruefeLogUndUndo(s, "Ausgabe ab " + std::to_string(n) + (mitFehlschlag ? " mit Fehlschlag" : "")));
      StelleHer();
      ++laeufe;
      injiziert += s.Injiziert;
    }
  }
  std::cout << "Ausgabe: " << laeufe << " runs, " << injiziert << " injected faults" << std::endl;
}

}  // namespace
