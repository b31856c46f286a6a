// The harness itself, with the shell in place of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "XoE2e.h"

namespace fs = std::filesystem;

TEST(E2eHarness, CapturesOutputErrorAndExitCode) {
  TStart start;
  // The doubled backslashes reach the shell's printf as \r and \n. pwd prints "/" right behind the
  // "b", which also proves the working folder.
  start.Befehl = {"/bin/sh", "-c", "printf 'a\\r\\nb'; printf fehler >&2; pwd; exit 3"};
  start.Ordner = "/";
  TLauf lauf = StarteProzess(start);
  EXPECT_EQ(lauf.Ausgabe, "a\r\nb/\n");
  EXPECT_EQ(lauf.Fehler, "fehler");
  EXPECT_EQ(lauf.ExitCode, 3);
  EXPECT_FALSE(lauf.Zeitueberschritten);
}

TEST(E2eHarness, FeedsStandardInputAndEnvironment) {
  // The process id in the name keeps test processes running at the same time from sharing the
  // file.
  fs::path eingabe = fs::temp_directory_path() / ("xo-e2e-eingabe-" + std::to_string(getpid()));
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // child opens the file.
  std::ofstream(eingabe) << "zeile";
  TStart start;
  start.Befehl = {"/bin/sh", "-c", "cat; printf \" $XO_PROBE\""};
  start.Eingabe = eingabe;
  start.Umgebung = {{"XO_PROBE", "wert"}};
  EXPECT_EQ(StarteProzess(start).Ausgabe, "zeile wert");
  fs::remove(eingabe);
}

TEST(E2eHarness, KillsAProgramThatDoesNotEnd) {
  TStart start;
  // The "x" must survive the kill, and the sleep must not hold up the test for its 60 seconds.
  start.Befehl = {"/bin/sh", "-c", "printf x; sleep 60"};
  start.Zeitlimit = std::chrono::seconds(1);
  TLauf lauf = StarteProzess(start);
  EXPECT_TRUE(lauf.Zeitueberschritten);
  EXPECT_EQ(lauf.Ausgabe, "x");
}

TEST(E2eHarness, TerminalSessionTypesAfterTheExpectedText) {
  TStart start;
  // Echo goes off before the prompt, so the typed text cannot show up by itself. stty size prints
  // rows, then columns.
  start.Befehl = {"/bin/sh", "-c", "stty -echo; printf 'bereit:'; stty size; read x; printf 'got:%s' \"$x\""};
  TLauf lauf = StarteMitTerminal(start, 25, 80, {{"bereit:", 0, "hallo\r"}});
  EXPECT_NE(lauf.Ausgabe.find("bereit:25 80"), std::string::npos) << Sichtbar(lauf.Ausgabe);
  EXPECT_NE(lauf.Ausgabe.find("got:hallo"), std::string::npos) << Sichtbar(lauf.Ausgabe);
  EXPECT_EQ(lauf.ExitCode, 0);
}

TEST(E2eHarness, AnsiCodePage) {
  // U+0109 is not in the code page and becomes "?"; the euro sign becomes 0x80.
  EXPECT_EQ(Utf8ZuAnsi("a\u00E4\u00DF\u20AC\u0109"), "a\xE4\xDF\x80?");
  EXPECT_EQ(AnsiZuUtf8("a\xE4\xDF\x80"), "a\u00E4\u00DF\u20AC");
  // U+1F600 is the surrogate pair D83D DE00 in UTF-16 and must come out as one character.
  EXPECT_EQ(Utf16ZuUtf8(u"Rücksetzen \U0001F600"), "Rücksetzen \U0001F600");
}

TEST(E2eHarness, SnapshotShowsKindsContentsAndProtection) {
  fs::path wurzel = fs::temp_directory_path() / ("xo-e2e-baum-" + std::to_string(getpid()));
  fs::create_directories(wurzel / "o" / "u");
  std::ofstream(wurzel / "o" / "a.txt") << "inhalt";
  std::ofstream(wurzel / "ro.txt") << "x";
  fs::permissions(wurzel / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The link points to a folder with entries, so the expected map also shows that a snapshot does
  // not go through links.
  fs::create_symlink("o", wurzel / "link");
  TBaum erwartet = {{"link", "Link -> o"},
                    {"o/", "Ordner"},
                    {"o/a.txt", "Datei: inhalt"},
                    {"o/u/", "Ordner"},
                    {"ro.txt", "Datei (schreibgeschützt): x"}};
  EXPECT_EQ(Schnappschuss(wurzel), erwartet);
  fs::remove_all(wurzel);
}
