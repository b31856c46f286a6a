// End-to-end tests: run the built program (natively, or the Windows program
// under Wine) in a temp folder of its own and look at its output and files.
//
// A suite derives its fixture from TE2e and instantiates it for both
// variants with XO_E2E_VARIANTEN(Suite); the Wine variant is skipped unless
// XO_WIN_EXE names the Windows program.
//
//   class RenameE2e : public TE2e {};
//   TEST_P(RenameE2e, Something) {
//     SchreibeDatei("m/a.txt", "x");
//     TLauf lauf = Starte({"m\\*.txt", "/V"});
//     ErwarteNachKopf(lauf, "Indatei: \"" + WinPfad("m\\*.txt") + "\"\r\n...");
//   }
//   XO_E2E_VARIANTEN(RenameE2e);
//
// Each test gets a fresh temp folder with a copy of the program in bin/, so
// the default list and log files (bin/umbenenner.dat, .log) are the test's
// own. Paths as the program shows them are Windows paths: /tmp/x is Z:\tmp\x
// for both variants. Texts (arguments, expected output) are UTF-8 here;
// under Wine redirected output is in the ANSI code page (Windows-1252), so
// expected output goes through Kodiere() (ErwarteNachKopf does that).
//
// Arguments: natively they arrive as argv; under Wine, Wine builds a Windows
// command line from them, which the program splits again. Plain arguments,
// arguments with blanks and empty arguments arrive alike. An argument with a
// double quote does not: Wine writes it as \" (c"d arrives as c\d), and
// backslashes in front of a quote that Wine adds are doubled ("a b\" arrives
// as a b\\). Keep such arguments out of tests that run under both.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

enum class TVariante { Nativ, Wine };

std::string VariantenName(const ::testing::TestParamInfo<TVariante>& info);

#define XO_E2E_VARIANTEN(Suite) \
  INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(TVariante::Nativ, TVariante::Wine), VariantenName)

// The outcome of one run of a program.
struct TLauf {
  int ExitCode = -1;      // -1 when the process did not end by itself
  int Signal = 0;         // the signal that ended it, if any
  bool Zeitueberschritten = false;  // killed after the time limit
  std::string Ausgabe;    // standard output (or the terminal), as bytes
  std::string Fehler;     // standard error
};

// --- Running processes ------------------------------------------------------
struct TStart {
  std::vector<std::string> Befehl;  // program and its arguments
  std::filesystem::path Ordner;     // working folder (empty: the current one)
  std::filesystem::path Eingabe = "/dev/null";  // standard input
  std::vector<std::pair<std::string, std::string>> Umgebung;  // set on top of ours
  std::chrono::seconds Zeitlimit{120};
};

// Starts the program with standard output and error captured, waits for it.
TLauf StarteProzess(const TStart& start);

// One step of a terminal session: wait until WarteAuf has appeared in the
// output (after the previous step's text; empty: no wait), then VerzoegerungMs
// milliseconds, then type Tasten ("\x1b" is Esc).
struct TTerminalSchritt {
  std::string WarteAuf;
  int VerzoegerungMs = 0;
  std::string Tasten;
};

// Starts the program on a pseudo-terminal of the given size (native programs
// only) and plays the steps; the output is everything the terminal showed.
TLauf StarteMitTerminal(const TStart& start, int zeilen, int spalten, const std::vector<TTerminalSchritt>& schritte);

// --- Texts ------------------------------------------------------------------
// UTF-8 to Windows-1252 ("?" for what it lacks) and back.
std::string Utf8ZuAnsi(const std::string& utf8);
std::string AnsiZuUtf8(const std::string& ansi);
std::string Utf16ZuUtf8(const std::u16string& text);
// Bytes shown with C escapes, for readable failure messages.
std::string Sichtbar(const std::string& bytes);

// --- Folder snapshots -------------------------------------------------------
// Every entry below a folder, by relative path ("a/b.txt", folders with a
// trailing "/"): "Ordner", "Datei: <content>", "Datei (schreibgeschützt):
// <content>" or "Link -> <target>". Compare two snapshots with EXPECT_EQ.
using TBaum = std::map<std::string, std::string>;
TBaum Schnappschuss(const std::filesystem::path& wurzel);

// --- The fixture --------------------------------------------------------------
// UTF-8 to UTF-16 LE bytes, as logs and side files hold text.
std::string Utf16Le(const std::string& utf8);

class TE2e : public ::testing::TestWithParam<TVariante> {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool IstWine() const { return GetParam() == TVariante::Wine; }
  // "umbenenner" or "umbenenner.exe".
  std::string ProgrammName() const;
  // The test's copy of the program: its native path and its Windows path.
  std::filesystem::path ProgrammDatei() const;
  std::string ProgrammWin() const;
  // The command that runs the program with these arguments (under Wine
  // for the Windows variant).
  std::vector<std::string> Befehl(const std::vector<std::string>& argumente) const;

  // The test's temp folder (or a path below it, "/" or "\" as separators):
  // natively, and as the program shows it ("Z:\tmp\xo-e2e-1\m\a.txt").
  std::filesystem::path Pfad(const std::string& relativ = {}) const;
  std::string WinPfad(const std::string& relativ = {}) const;

  void SchreibeDatei(const std::string& relativ, const std::string& inhalt = {}) const;
  std::string LiesDatei(const std::string& relativ) const;
  void LegeOrdnerAn(const std::string& relativ) const;
  bool Existiert(const std::string& relativ) const;
  TBaum Schnappschuss(const std::string& relativ = {}) const;

  // Runs the program with the arguments (UTF-8) in a folder below the temp
  // folder (default: the temp folder itself). Standard input is /dev/null
  // unless eingabe names a file. Fails the test when standard error is not
  // empty or the time limit ran out.
  TLauf Starte(const std::vector<std::string>& argumente, const std::string& ordner = {},
               const std::filesystem::path& eingabe = "/dev/null") const;
  // Natively only: the same on a pseudo-terminal (see StarteMitTerminal).
  TLauf StarteMitTerminal(const std::vector<std::string>& argumente, int zeilen, int spalten,
                          const std::vector<TTerminalSchritt>& schritte, const std::string& ordner = {}) const;

  // An expected text (UTF-8, or UTF-16) in the bytes the variant writes:
  // natively with LF for CR LF.
  std::string Kodiere(const std::string& utf8) const;
  std::string Kodiere(const std::u16string& text) const;
  // Output bytes back to UTF-8.
  std::string AlsUtf8(const std::string& bytes) const;

  // The output after the banner block (an empty line, the three banner
  // lines, an empty line), as bytes; the block is checked loosely (first
  // banner line "<program name> V1.20 (...") and a failure added when it
  // is not there.
  std::string NachKopf(const TLauf& lauf) const;
  // The exit code and the output after the banner block equal to erwartet.
  void ErwarteNachKopf(const TLauf& lauf, const std::string& erwartet, int exitCode = 0) const;

  // Set on top of ours for every native run: HOME is the folder "heim" in
  // the test's folder, and the XDG folders are unset.
  std::vector<std::pair<std::string, std::string>> FUmgebung;

 private:
  std::filesystem::path FOrdner;
};
