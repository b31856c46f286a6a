// Bad input to whole runs on real folders: list files of garbage, huge
// ones, odd characters, broken logs, paths at the length limit, link loops,
// folders that vanish, names that differ only in letter case. Each ends with
// a clear message or the program's rules, never with a crash, and what was
// renamed comes back with /R.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "XoFakeLauf.h"
#include "XoTestHilfen.h"
#include "XoTestProgramm.h"
#include "program/XoProgramm.h"
#include "rename/XoLogdatei.h"
#include "rename/XoUndo.h"
#include "system/XoHilfen.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16Bytes(std::u16string_view text) { return "\xFF\xFE" + EncodeUtf16LE(text); }

// The system of one run, with hooks before and after every listing.
class TBoeseSystem : public TProgrammSystem {
 public:
  std::function<void(std::u16string_view suchpfad)> VorListung, NachListung;
  TErgebnis ListEintraege(std::u16string_view s, const TNimm& n) override {
    if (VorListung) VorListung(s);
    TErgebnis e = TProgrammSystem::ListEintraege(s, n);
    if (NachListung) NachListung(s);
    return e;
  }
};

class BoeseEingabeTest : public ::testing::Test {
 protected:
  // One run with these arguments; its console output.
  std::u16string Lauf(std::vector<std::u16string> argumente, TBoeseSystem* system = nullptr) {
    std::optional<TBoeseSystem> eigenes;  // installs itself: only when none is given
    TBoeseSystem& s = system ? *system : eigenes.emplace();
    s.ProgrammPfad = T.Pfad() + u"bin\\umbenenner.exe";
    s.SetArgumente(std::move(argumente));
    // The command line is right: done (0) or something failed (1).
    int code = Hauptblock();
    EXPECT_TRUE(code == 0 || code == 1) << code;
    return s.Ausgabe;
  }
  std::u16string Umbenennen(const std::u16string& indatei, TBoeseSystem* system = nullptr) {
    return Lauf({T.Pfad() + indatei, u"/V", u"/L:" + T.Pfad() + u"liste.dat", u"/E:" + T.Pfad() + u"r.log"}, system);
  }
  std::u16string Rueckgaengig() { return Lauf({u"/R", u"/E:" + T.Pfad() + u"r.log"}); }

  // The summary line of a run.
  static std::u16string Ergebnis(const std::u16string& ausgabe) {
    size_t p = ausgabe.rfind(u"Umbenannte Dateien:");
    if (p == std::u16string::npos) p = ausgabe.rfind(u"Rückumbenannte Dateien:");
    return p == std::u16string::npos ? u"" : ausgabe.substr(p, ausgabe.find(u"\r\n", p) - p);
  }

  // Does the file system find names regardless of letter case (Windows)?
  bool IgnoriertGrossKlein() {
    T.Datei(u"probe.txt");
    bool ja = FileExists(PlatformDatei(), T.Pfad() + u"PROBE.TXT");
    fs::remove(T.Nativ(u"probe.txt"));
    return ja;
  }

  // A file below the temp folder, its folders made.
  void Datei(const std::u16string& rel, const std::string& inhalt = {}) {
    std::u16string ordner = ExtractFilePath(rel);
    if (!ordner.empty()) T.Ordner(ordner);
    T.Datei(rel, inhalt);
  }

  TTempOrdner T;
};

// List files that no editor would write: random bytes, in each encoding, and
// a rich-text start with garbage behind it. Nothing is renamed, and the
// message is one of the list file's own.
TEST_F(BoeseEingabeTest, ListendateiOfBinaryData) {
  Datei(u"M\\a-1.txt", "x");
  const std::u16string meldungen[] = {u"ist ein Fehler!", u"Keine Ersetzungsdaten", u"nicht gefunden!",
                                      u"konnte nicht geladen werden!"};
  std::mt19937 zufall(7);
  for (const std::string kopf : {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "{\\rtf1 ", "{\\r"}) {
    for (int runde = 0; runde < 8; ++runde) {
      std::string bytes = kopf;
      int laenge = std::uniform_int_distribution<int>(0, 4000)(zufall);
      for (int i = 0; i < laenge; ++i) bytes += static_cast<char>(zufall());
      SCOPED_TRACE(std::to_string(bytes.size()) + " Bytes nach \"" + kopf + "\"");
      T.Datei(u"liste.dat", bytes);
      std::u16string ausgabe = Umbenennen(u"M\\*.*");
      bool gemeldet = false;
      for (auto& m : meldungen) gemeldet |= ausgabe.find(m) != std::u16string::npos;
      // Garbage can, rarely, be a valid list; then it renames by its pairs.
      if (!gemeldet) {
        EXPECT_NE(ausgabe.find(u"Umbenannte Dateien:"), std::u16string::npos) << U8(ausgabe);
        Rueckgaengig();
      }
      EXPECT_TRUE(T.Existiert(u"M\\a-1.txt")) << U8(ausgabe);
    }
  }
}

// Lone surrogates and U+0000 in a UTF-16 list: U+0000 ends the text; a lone
// surrogate is a character like any other, in a search string and in a new
// name, which the system takes or refuses. Whatever was renamed comes back.
TEST_F(BoeseEingabeTest, LoneSurrogatesAndNulCharacters) {
  Datei(u"M\\a-1.txt", "eins");
  Datei(u"M\\b-2.txt", "zwei");
  T.Datei(u"liste.dat", Utf16Bytes(u"S -\r\nE _\r\nS a\r\nE \xD800\r\nS b\r\nE x\xDC00y\r\n"));
  std::u16string ausgabe = Umbenennen(u"M\\*.*");
  EXPECT_NE(ausgabe.find(u"Speichere Logdatei"), std::u16string::npos) << U8(ausgabe);
  // Renamed, or refused with the rename step's message.
  for (std::u16string alt : {u"a-1.txt", u"b-2.txt"}) {
    bool umbenannt = !T.Existiert(u"M\\" + alt);
    bool gemeldet = ausgabe.find(u"M\\" + alt + u"\" konnte nicht in") != std::u16string::npos;
    EXPECT_TRUE(umbenannt != gemeldet) << U8(ausgabe);
  }
  if (T.Existiert(u"r.log")) Rueckgaengig();
  EXPECT_EQ(T.Lies(u"M\\a-1.txt") + T.Lies(u"M\\b-2.txt"), "einszwei");

  // U+0000 in the middle: the text ends there, so the last S has no E.
  T.Datei(u"liste.dat", Utf16Bytes(std::u16string(u"S -\r\nE _\r\nS a\0\r\nE b\r\n", 20)));
  ausgabe = Umbenennen(u"M\\*.*");
  EXPECT_NE(ausgabe.find(u"Letzter Ersetzungsstring in der Listendatei"), std::u16string::npos) << U8(ausgabe);
  EXPECT_TRUE(T.Existiert(u"M\\a-1.txt"));
}

// Big list files, generated here: 50 MB (UTF-16, so 25 million characters),
// 100,000 pairs, a line of 10 MB. They load and apply, and rename by their
// pairs.
TEST_F(BoeseEingabeTest, HugeListendateien) {
  Datei(u"M\\a-1.txt", "eins");
  struct TFall {
    const char* Name;
    std::string Bytes;
    const char16_t* Neu;  // the new name of a-1.txt
  };
  std::string paare;
  for (int i = 0; i < 100000; ++i) paare += i % 2 ? "S 1\r\nE 2\r\n" : "S 2\r\nE 1\r\n";
  paare += "S -\r\nE _\r\n";
  // 50 MB: long search strings that never match, then one that does.
  std::u16string lang(1 << 20, u'q'), riesig;
  for (int i = 0; i < 12; ++i) riesig += u"S " + lang + u"\r\nE " + lang + u"\r\n";
  riesig += u"S -\r\nE _\r\n";
  const TFall faelle[] = {
      {"100000 Paare", paare, u"a_2.txt"},
      {"50 MB", Utf16Bytes(riesig), u"a_1.txt"},
      {"Zeile von 10 MB", "S " + std::string(10 << 20, 'z') + "\r\nE y\r\nS -\r\nE _\r\n", u"a_1.txt"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    T.Datei(u"liste.dat", f.Bytes);
    std::u16string ausgabe = Umbenennen(u"M\\*.*");
    EXPECT_TRUE(T.Existiert(u"M\\" + std::u16string(f.Neu))) << U8(ausgabe);
    Rueckgaengig();
    EXPECT_TRUE(T.Existiert(u"M\\a-1.txt"));
  }
}

// A log whose lines have one field, are blank, or hold garbage: passed over
// without a word; one that is no text at all does no harm either.
TEST_F(BoeseEingabeTest, LogdateiWithBrokenLines) {
  Datei(u"M\\a-1.txt", "eins");
  std::u16string pfad = T.Pfad() + u"M\\a-1.txt";
  T.Datei(u"r.log", Utf16Bytes(pfad + u"\r\n" + pfad + u"\t\r\n|" + pfad + u"|\r\n\t\t\r\n\r\n"));
  std::u16string ausgabe = Rueckgaengig();
  EXPECT_EQ(Ergebnis(ausgabe), u"Rückumbenannte Dateien: 0  |  Rückumbenannte Ordner: 0") << U8(ausgabe);
  EXPECT_EQ(ausgabe.find(u"<BEEP>"), std::u16string::npos) << U8(ausgabe);

  std::mt19937 zufall(3);
  for (int runde = 0; runde < 10; ++runde) {
    std::string bytes = runde % 2 ? "\xFF\xFE" : "";
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(zufall());
    T.Datei(u"r.log", bytes);
    Rueckgaengig();
    EXPECT_TRUE(T.Existiert(u"M\\a-1.txt"));
  }
}

// Folder paths at the old limit: one of 247 characters (with its "\") and
// one of 248 are both walked with /V, and a top folder past the limit is
// walked too: no length ends the walk.
TEST_F(BoeseEingabeTest, PathsAtTheLimitOf248Characters) {
  std::u16string basis = T.Pfad() + u"M\\";
  // Folder names that bring the path to exactly 247 and 248 characters.
  auto ordnerFuer = [&](size_t laenge) {
    std::u16string rel = u"M\\";
    for (size_t voll = basis.size(); voll < laenge; voll = basis.size() + rel.size() - 2) {
      // Room for the next name (without its "\"), in names of at most 100;
      // none may leave room for an empty name alone.
      const size_t rest = laenge - voll - 1;
      const size_t name = rest <= 100 ? rest : rest == 101 ? 50 : 100;
      rel += std::u16string(name, u'o') + u"\\";
    }
    return rel;
  };
  std::u16string r247 = ordnerFuer(247), r248 = ordnerFuer(248);
  ASSERT_EQ((T.Pfad() + r247).size(), 247u);
  ASSERT_EQ((T.Pfad() + r248).size(), 248u);
  T.Ordner(r247);
  T.Ordner(r248);
  Datei(r247 + u"a-1", "drin");
  Datei(r248 + u"b-2", "zu lang");
  T.Datei(u"liste.dat", "S -\r\nE _\r\n");
  std::u16string ausgabe = Umbenennen(u"M\\*.*");
  EXPECT_EQ(Ergebnis(ausgabe), u"Umbenannte Dateien: 2  |  Umbenannte Ordner: 0") << U8(ausgabe);
  EXPECT_TRUE(T.Existiert(r247 + u"a_1"));
  EXPECT_TRUE(T.Existiert(r248 + u"b_2"));
  Datei(r248 + u"c-3", "oben");
  ausgabe = Lauf({T.Pfad() + r248 + u"*", u"/L:" + T.Pfad() + u"liste.dat", u"/E:" + T.Pfad() + u"r2.log"});
  EXPECT_EQ(Ergebnis(ausgabe), u"Umbenannte Dateien: 1  |  Umbenannte Ordner: 0") << U8(ausgabe);
  EXPECT_TRUE(T.Existiert(r248 + u"c_3"));
  Rueckgaengig();
  EXPECT_TRUE(T.Existiert(r247 + u"a-1"));
  EXPECT_TRUE(T.Existiert(r248 + u"b-2"));
}

// A link that leads back to its own folder: /V renames it but does not
// enter it, renames every entry once, and the undo restores all.
TEST_F(BoeseEingabeTest, LinkLoopWithV) {
  Datei(u"M\\a-1.txt", "eins");
  std::error_code ec;
  fs::create_directory_symlink(T.Nativ(u"M"), T.Nativ(u"M\\zu-rueck"), ec);
  if (ec || !DirectoryExists(PlatformDatei(), T.Pfad() + u"M\\zu-rueck\\")) GTEST_SKIP() << "no folder links here: " << ec.message();
  T.Datei(u"liste.dat", "S -\r\nE _\r\n");
  std::u16string ausgabe = Umbenennen(u"M\\*.*");
  EXPECT_EQ(Ergebnis(ausgabe), u"Umbenannte Dateien: 1  |  Umbenannte Ordner: 1") << U8(ausgabe);
  EXPECT_EQ(ausgabe.find(u"<BEEP>"), std::u16string::npos) << U8(ausgabe);
  Rueckgaengig();
  EXPECT_TRUE(T.Existiert(u"M\\a-1.txt"));
  EXPECT_TRUE(T.Existiert(u"M\\zu-rueck"));
}

// A folder that vanishes between the listing of its parent and its own, and
// an entry that vanishes between its listing and its move: the first is
// passed over in silence, the second fails with the rename step's message;
// the rest is renamed and comes back.
TEST_F(BoeseEingabeTest, FolderAndFileVanishDuringTheRun) {
  Datei(u"M\\a-1.txt", "eins");
  Datei(u"M\\z-9.txt", "neun");
  Datei(u"M\\weg\\b-2.txt", "zwei");
  Datei(u"M\\bleibt\\c-3.txt", "drei");
  T.Datei(u"liste.dat", "S -\r\nE _\r\n");
  TBoeseSystem s;
  // z-9.txt goes once its folder is listed; weg\ goes just before its own listing.
  s.NachListung = [&](std::u16string_view suchpfad) {
    if (suchpfad == T.Pfad() + u"M\\*" && T.Existiert(u"M\\z-9.txt"))
      fs::rename(T.Nativ(u"M\\z-9.txt"), T.Nativ(u"z-9.txt"));
  };
  s.VorListung = [&](std::u16string_view suchpfad) {
    if (suchpfad == T.Pfad() + u"M\\weg\\*") fs::rename(T.Nativ(u"M\\weg"), T.Nativ(u"weg"));
  };
  std::u16string ausgabe = Umbenennen(u"M\\*.*", &s);
  EXPECT_EQ(Ergebnis(ausgabe), u"Umbenannte Dateien: 2  |  Umbenannte Ordner: 0") << U8(ausgabe);
  EXPECT_NE(ausgabe.find(u"<BEEP>\r\nDie Datei \"" + T.Pfad() + u"M\\z-9.txt\" konnte nicht in \"z_9.txt\" umbenannt"),
            std::u16string::npos)
      << U8(ausgabe);
  EXPECT_EQ(ausgabe.find(u"weg"), std::u16string::npos) << U8(ausgabe);
  Rueckgaengig();
  fs::rename(T.Nativ(u"weg"), T.Nativ(u"M\\weg"));
  fs::rename(T.Nativ(u"z-9.txt"), T.Nativ(u"M\\z-9.txt"));
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"M/", u"M/a-1.txt", u"M/bleibt/", u"M/bleibt/c-3.txt", u"M/weg/",
                                                   u"M/weg/b-2.txt", u"M/z-9.txt", u"liste.dat", u"r.log"}));
}

// Names that differ only in letter case: on a file system that tells them
// apart, both are renamed and numbered; on one that does not, a new name
// that differs from the old only in case finds the entry itself, which does
// not count as taking it: not numbered. Either way the undo restores them.
TEST_F(BoeseEingabeTest, NamesThatDifferOnlyInCase) {
  bool egal = IgnoriertGrossKlein();
  Datei(u"M\\abc.txt", "klein");
  if (!egal) Datei(u"M\\ABC.txt", "gross");
  T.Datei(u"liste.dat", "S abc\r\nE x\r\n");
  Umbenennen(u"M\\*.*");
  if (egal) {
    EXPECT_TRUE(T.Existiert(u"M\\x.txt"));
  } else {
    EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"M/", u"M/x(1).txt", u"M/x.txt", u"liste.dat", u"r.log"}));
  }
  Rueckgaengig();
  EXPECT_EQ(T.Lies(u"M\\abc.txt"), "klein");
  if (!egal) {
    EXPECT_EQ(T.Lies(u"M\\ABC.txt"), "gross");
  }

  T.Datei(u"liste.dat", "S abc\r\nE ABC\r\n");
  if (!egal) fs::remove(T.Nativ(u"M\\ABC.txt"));
  Umbenennen(u"M\\*.*");
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"M/", u"M/ABC.txt", u"liste.dat", u"r.log"}));
  Rueckgaengig();
  EXPECT_EQ(T.Baum(), (std::vector<std::u16string>{u"M/", u"M/abc.txt", u"liste.dat", u"r.log"}));
}

// Names that end in blanks exist where the file system allows them: the
// undo gives such an entry its exact name back, although the field rule
// trims the fields of a log line.
TEST(BoeseEingabe, UndoRestoresNamesWithTrailingSpacesExactly) {
  TFakeLauf lauf;
  lauf.Fs.Datei(u"C:\\M\\#a #");
  lauf.Fs.Datei(u"C:\\M\\#b#  ");
  lauf.Fs.Datei(u"C:\\M\\c");
  lauf.Fs.Datei(u"C:\\Bin\\umbenenner.log",
                Utf16Bytes(u"C:\\M\\a \tC:\\M\\#a #\r\nC:\\M\\b  \tC:\\M\\#b#  \r\nC:\\M\\d \t C:\\M\\c \r\n"));
  UndoUmbenennung(lauf.Stoerung, lauf.Einstellungen.Logdatei, lauf.Zaehler);
  EXPECT_EQ(lauf.Fs.Baum(u"C:\\M\\"), (std::vector<std::u16string>{u"a ", u"b  ", u"d"}));
  EXPECT_EQ(lauf.Konsole.Ausgabe, u"");
}

}  // namespace
