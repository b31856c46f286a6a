// The renaming engine end to end: rename runs on real folder trees, the
// rename log's bytes, failures, undo, a run killed part-way, and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include "XoE2e.h"
#include "../XoTestHilfen.h"
#include "platform/XoUnicode.h"

namespace fs = std::filesystem;

namespace {
std::string Ersetze(std::string text, const std::string& alt, const std::string& neu) {
  // Goes on behind the inserted text, so a replacement that contains alt is not replaced again.
  // alt must not be empty, as find would then match at every position without end.
  for (size_t p = text.find(alt); p != std::string::npos; p = text.find(alt, p + neu.size()))
    text.replace(p, alt.size(), neu);
  return text;
}

// The lines of a log, as UTF-8.
std::vector<std::string> LogZeilenAus(const std::string& bytes) {
  std::vector<std::string> zeilen;
  for (const auto& z : LiesLogZeilen(bytes)) zeilen.push_back(Utf16ZuUtf8(z));
  return zeilen;
}

// A snapshot with "_x" in every name made "_y".
TBaum Umbenannt(const TBaum& baum) {
  TBaum neu;
  for (const auto& [name, art] : baum) neu[Ersetze(name, "_x", "_y")] = art;
  return neu;
}

// Shared steps and expected texts for the tests below. The list file and the log lie in bin beside
// the program's copy, where a run without further arguments picks them up. The expected texts are
// UTF-8 with CR LF; ErwarteNachKopf converts them.
class EngineE2e : public TE2e {
 protected:
  // Replaces the whole list. In these tests a line "S " gives the text to look for and the "E "
  // line after it the replacement.
  void Liste(const std::string& inhalt) const { SchreibeDatei("bin/umbenenner.dat", inhalt); }
  std::string Log() const { return WinPfad("bin\\umbenenner.log"); }
  std::vector<std::string> LogZeilen() const { return LogZeilenAus(LiesDatei("bin/umbenenner.log")); }
  // Of a run that a signal ended.
  std::vector<std::string> LogZeilenNachAbbruch() const {
    return LogZeilenAus(OhneNullSchluss(LiesDatei("bin/umbenenner.log")));
  }

  // Covers just the settings these tests use: files and folders, case ignored, default list and
  // log. unterordner must be true exactly when the run got /V, as the program prints it back.
  std::string Echo(const std::string& indatei, bool unterordner) const {
    return "Indatei: \"" + WinPfad(indatei) +
           "\"\r\n"
           "Umbenennen: Dateien und Ordner\r\n"
           "Groß-/Kleinschreibung beachten: Nein\r\n"
           "Unterverzeichnisse: " +
           (unterordner ? "Ja" : "Nein") + "\r\nListendatei: \"" + WinPfad("bin\\umbenenner.dat") +
           "\"\r\nLogdatei: \"" + Log() + "\"\r\n\r\n";
  }
  std::string Speichere() const { return "Speichere Logdatei \"" + Log() + "\"...OK.\r\n"; }
  // Summe(4, 3) gives "Umbenannte Dateien: 4  |  Umbenannte Ordner: 3"; with zurueck both words
  // change to "Rückumbenannte".
  static std::string Summe(int dateien, int ordner, bool zurueck = false) {
    std::string r = zurueck ? "Rückumbenannte" : "Umbenannte";
    return r + " Dateien: " + std::to_string(dateien) + "  |  " + r + " Ordner: " + std::to_string(ordner) +
           "\r\n";
  }
  std::string UndoAusgabe(int dateien, int ordner) const {
    return "Rücksetzen: Ja\r\nLogdatei: \"" + Log() + "\"\r\n\r\nRückumbenennung läuft...\r\n\r\n" +
           Summe(dateien, ordner, true);
  }
  // The old name appears with its full Windows path, the new one as a bare name.
  std::string Fehlschlag(const std::string& alt, const std::string& neu) const {
    return "\r\nDie Datei \"" + WinPfad(alt) + "\" konnte nicht in \"" + neu + "\" umbenannt werden, (Taste)...";
  }
  void Schreibgeschuetzt(const std::string& relativ) const {
    fs::permissions(Pfad(relativ), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  // Every log line names a move that happened: its old path is gone and its
  // new one is there.
  void ErwarteLogStimmt(const std::vector<std::string>& zeilen) const {
    std::string wurzel = WinPfad();
    for (const auto& z : zeilen) {
      SCOPED_TRACE(z);
      size_t tab = z.find('\t');
      ASSERT_NE(tab, std::string::npos);
      ASSERT_EQ(z.compare(0, wurzel.size(), wurzel), 0);
      // WinPfad() ends in a backslash, so cutting its length off leaves a relative path such as
      // "m\a_x.txt", which Existiert accepts with either separator.
      std::string alt = z.substr(wurzel.size(), tab - wurzel.size());
      std::string neu = z.substr(tab + 1 + wurzel.size());
      EXPECT_TRUE(Existiert(neu));
      EXPECT_FALSE(Existiert(alt));
    }
  }
};

TEST_P(EngineE2e, RenameWithSubfoldersAndUndoRestoreEveryName) {
  SchreibeDatei("m/Lied_x.txt", "1");
  SchreibeDatei("m/Alt_x/Lied_x.txt", "2");
  SchreibeDatei("m/Alt_x/tief_x/b_x.txt", "3");
  SchreibeDatei("m/c.doc", "4");
  SchreibeDatei("m/ro_x.txt", "5");
  Schreibgeschuetzt("m/ro_x.txt");
  LegeOrdnerAn("m/leer_x");
  Liste("S _x\r\nE _y\r\n");
  // Taken before the first run, as the state that the undo has to bring back, contents and write
  // protection included.
  const TBaum vorher = Schnappschuss("m");

  ErwarteNachKopf(Starte({"m\\*.*", "/V"}),
                  Echo("m\\*.*", true) + "Umbenennung läuft...\r\n" + Speichere() + "\r\n" + Summe(4, 3));
  EXPECT_EQ(Schnappschuss("m"), Umbenannt(vorher));

  std::vector<std::string> zeilen = LogZeilen();
  std::string m = WinPfad("m\\");
  // A set, because the order in which a folder lists its entries is not fixed.
  std::set<std::string> erwartet;
  // Entries below Alt_x are expected under Alt_y, since a folder is renamed before its contents:
  // the line for tief_x reads "Alt_y\tief_x" to "Alt_y\tief_y". Four files and three folders make
  // up the sums above; c.doc matches no rule.
  for (std::string p : {"Lied_x.txt", "Alt_x", "Alt_y\\Lied_x.txt", "Alt_y\\tief_x", "Alt_y\\tief_y\\b_x.txt",
                        "ro_x.txt", "leer_x"})
    erwartet.insert(m + p + "\t" + m + Ersetze(Ersetze(p, "Lied_x", "Lied_y"), "_x", "_y"));
  EXPECT_EQ(std::set<std::string>(zeilen.begin(), zeilen.end()), erwartet);
  const std::string log = LiesDatei("bin/umbenenner.log");

  ErwarteNachKopf(Starte({"/R"}), UndoAusgabe(4, 3));
  EXPECT_EQ(Schnappschuss("m"), vorher);
  EXPECT_EQ(LiesDatei("bin/umbenenner.log"), log);  // the undo leaves the log as it is
}

// A long log is walked from its last line to its first: every file goes
// through two lines far apart, and only that order brings it back. The
// lines between rename nothing.
TEST_P(EngineE2e, UndoOfALongLog) {
  // abstand is 200000 / 2 / 400 = 250, so a line that really renames comes every 250 lines, once
  // per file in each half.
  constexpr int zeilen = 200000, dateien = 400, abstand = zeilen / 2 / dateien;
  const std::string m = WinPfad("m\\");
  std::string log = "\xFF\xFE";
  for (int z = 0; z < zeilen; ++z) {
    int i = (z % (zeilen / 2)) / abstand;
    bool zweite = z >= zeilen / 2;
    std::string nr = std::to_string(i);
    if (z % abstand != 0)
      log += Utf16Le(m + "gleich\t" + m + "gleich\r\n");
    else
      log += Utf16Le(zweite ? m + "b" + nr + "\t" + m + "c" + nr + "\r\n" : m + "a" + nr + "\t" + m + "b" + nr + "\r\n");
    // The files start under their last name, as if the logged run had happened. The content is the
    // file's number, so a file that comes back under the wrong name shows up in the snapshot.
    if (zweite && z % abstand == 0) SchreibeDatei("m/c" + nr, nr);
  }
  SchreibeDatei("bin/umbenenner.log", log);
  Liste("S a\r\nE b\r\n");  // natively a portable copy: its log lies in bin
  TBaum erwartet;
  for (int i = 0; i < dateien; ++i) erwartet["a" + std::to_string(i)] = "Datei: " + std::to_string(i);

  // Each file is moved back twice, so the sum is 800 for 400 files.
  ErwarteNachKopf(Starte({"/R"}), UndoAusgabe(2 * dateien, 0));
  EXPECT_EQ(Schnappschuss("m"), erwartet);
  EXPECT_EQ(LiesDatei("bin/umbenenner.log"), log);
}

TEST_P(EngineE2e, TheBytesOfTheLogdatei) {
  SchreibeDatei("m/Alt_x/f_x.txt");
  Liste("S _x\r\nE _y\r\n");
  ErwarteNachKopf(Starte({"m\\*", "/V"}),
                  Echo("m\\*", true) + "Umbenennung läuft...\r\n" + Speichere() + "\r\n" + Summe(1, 1));
  std::string m = WinPfad("m\\");
  // Both sides go through Sichtbar so that a difference in NUL bytes or line ends can be read in
  // the message. The folder's line comes first, and the file's line already uses the folder's new
  // name.
  EXPECT_EQ(Sichtbar(LiesDatei("bin/umbenenner.log")),
            Sichtbar("\xFF\xFE" + Utf16Le(m + "Alt_x\t" + m + "Alt_y\r\n" + m + "Alt_y\\f_x.txt\t" + m +
                                          "Alt_y\\f_y.txt\r\n")));
}

TEST_P(EngineE2e, FailedRenameLeavesNamesAndTheOldLogdatei) {
  SchreibeDatei("m/a_x.txt", "a");
  // A well-formed log of one line from an earlier run, so any rewriting by this run would show.
  const std::string alteLog = "\xFF\xFE" + Utf16Le("Z:\\q\tZ:\\r\r\n");
  SchreibeDatei("bin/umbenenner.log", alteLog);
  Liste("S _x\r\nE ?\r\n");
  const TBaum vorher = Schnappschuss("m");
  // Starte gives /dev/null as standard input, so the wait for a key does not hold the run up. The
  // save message is expected even though no rename succeeded, and the exit code is 1.
  ErwarteNachKopf(Starte({"m\\*.txt"}), Echo("m\\*.txt", false) + "Umbenennung läuft..." +
                                            Fehlschlag("m\\a_x.txt", "a?.txt") + "\r\n" + Speichere() + "\r\n" +
                                            Summe(0, 0),
                  1);
  EXPECT_EQ(Schnappschuss("m"), vorher);
  EXPECT_EQ(LiesDatei("bin/umbenenner.log"), alteLog);
}

TEST_P(EngineE2e, NewNameWithPathCharacterMovesNothing) {
  SchreibeDatei("m/a_x.txt", "a");
  // The folder "a" makes the new name reachable: "a_x.txt" with "_x" replaced by a backslash is
  // "a\.txt", which as a path would move the file into this folder.
  LegeOrdnerAn("m/a");
  const TBaum vorher = Schnappschuss("m");
  for (std::string z : {"\\", "/", ":"}) {
    SCOPED_TRACE(z);
    Liste("S _x\r\nE " + z + "\r\n");
    ErwarteNachKopf(Starte({"m\\*.txt"}), Echo("m\\*.txt", false) + "Umbenennung läuft..." +
                                              Fehlschlag("m\\a_x.txt", "a" + z + ".txt") + "\r\n" + Speichere() +
                                              "\r\n" + Summe(0, 0),
                    1);
    EXPECT_EQ(Schnappschuss("m"), vorher);
    // There was no log before and nothing was renamed, so none may appear.
    EXPECT_FALSE(Existiert("bin/umbenenner.log"));
  }
}

// The run waits for a key after a failed rename; Ctrl+C there kills it.
// Every rename made before is in the log, and /R restores every name.
TEST_P(EngineE2e, AbortedRunIsUndoneCompletely) {
  if (IstWine()) GTEST_SKIP() << "terminal runs are native only";
  for (std::string n : {"a", "b", "c", "d", "e", "f"}) SchreibeDatei("m/" + n + "_x.txt", n);
  SchreibeDatei("m/fail_x.txt");
  SchreibeDatei("m/s_x/g_x.txt");
  SchreibeDatei("m/s_x/h_x.txt");
  // The second rule turns "fail" into "?", so fail_x.txt cannot be renamed and the run stops at
  // the prompt for a key.
  Liste("S _x\r\nE _y\r\nS fail\r\nE ?\r\n");
  const TBaum vorher = Schnappschuss("m");

  // The byte 3 is Ctrl+C, which the terminal turns into SIGINT for the program.
  TLauf lauf = StarteMitTerminal({"m\\*", "/V"}, 25, 200, {{"(Taste)...", 0, "\x03"}});
  EXPECT_EQ(lauf.Signal, SIGINT) << Sichtbar(lauf.Ausgabe);
  EXPECT_TRUE(Existiert("m/s_y")) << "folders are renamed before files";
  EXPECT_TRUE(Existiert("m/s_y/g_x.txt")) << "the subfolder was not reached";
  std::vector<std::string> zeilen = LogZeilenNachAbbruch();
  // How many files came before the failing one depends on the folder's order, so just the renamed
  // folder s_x is certain to be in the log.
  EXPECT_GE(zeilen.size(), 1u);
  ErwarteLogStimmt(zeilen);

  // One log line belongs to the folder s_x, the others to files: with 4 lines the undo reports 3
  // files and 1 folder.
  ErwarteNachKopf(Starte({"/R"}), UndoAusgabe(static_cast<int>(zeilen.size()) - 1, 1));
  EXPECT_EQ(Schnappschuss("m"), vorher);
}

// Esc stops the walk at its next poll: a key answers the wait after a failed
// rename, the Esc behind it stops the walk before the subfolder.
TEST_P(EngineE2e, EscStopsTheRunAndTheLogdateiIsSaved) {
  if (IstWine()) GTEST_SKIP() << "terminal runs are native only";
  SchreibeDatei("m/a_x.txt");
  SchreibeDatei("m/fail_x.txt");
  SchreibeDatei("m/s/b_x.txt");
  Liste("S _x\r\nE _y\r\nS fail\r\nE ?\r\n");

  // Both keys are typed at once: "x" answers the prompt and Esc is already waiting when the walk
  // looks for it.
  TLauf lauf = StarteMitTerminal({"m\\*", "/V"}, 25, 200, {{"(Taste)...", 0, "x\x1b"}});
  // The failed rename outweighs the stop.
  EXPECT_EQ(lauf.ExitCode, 1);
  // A terminal puts a CR before each LF, so a CR LF from the program arrives as CR CR LF. This
  // makes it a plain CR LF again, which the expected texts use.
  std::string ausgabe = Ersetze(lauf.Ausgabe, "\r\r\n", "\r\n");
  EXPECT_NE(ausgabe.find(Speichere() + "\r\nEs wurde durch den Benutzer abgebrochen!\r\n"), std::string::npos)
      << Sichtbar(ausgabe);
  EXPECT_TRUE(Existiert("m/s/b_x.txt")) << "the subfolder was not entered";
  std::vector<std::string> zeilen = LogZeilen();
  ErwarteLogStimmt(zeilen);
  // The folder "s" matches no rule, so the number of renamed folders is 0 and every log line
  // stands for a file.
  EXPECT_NE(ausgabe.find(Summe(static_cast<int>(zeilen.size()), 0)), std::string::npos) << Sichtbar(ausgabe);
  // a_x.txt may be listed before or after the failing file. The log therefore has one line or
  // none, and it must agree with what is on disk.
  EXPECT_EQ(zeilen.size() == 1, Existiert("m/a_y.txt"));
}
}  // namespace

// Makes two runs of every test above, ending in /Nativ and /Wine; without it the TEST_P bodies
// would not run.
XO_E2E_VARIANTEN(EngineE2e);
