// What users in the field run into, end to end on both programs: an empty
// log path, a list file as today's editors save it, the extended path form,
// a deep tree, and runs killed while they rename read-only files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "XoE2e.h"

namespace fs = std::filesystem;

namespace {
using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

class FeldE2e : public TE2e {
 protected:
  // Starts the program with its output thrown away (or written to the file
  // ausgabe); its process group.
  pid_t StarteImHintergrund(const std::vector<std::string>& argumente, const fs::path& ausgabe = {}) const {
    const std::vector<std::string> befehl = Befehl(argumente);
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      if (chdir(Pfad().c_str()) != 0) _exit(126);
      int nichts = open("/dev/null", O_RDWR);
      dup2(nichts, 0);
      dup2(nichts, 1);
      dup2(nichts, 2);
      if (!ausgabe.empty()) dup2(open(ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      setenv("WINEDEBUG", "-all", 1);
      std::vector<char*> argv;
      for (const auto& a : befehl) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    setpgid(pid, pid);
    return pid;
  }

  int Anzahl(const std::string& ordner, const std::string& teil) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(Pfad(ordner)))
      if (e.path().filename().string().find(teil) != std::string::npos) ++n;
    return n;
  }
};

// An empty /E: nothing is renamed, the save says "Fehler!" with the
// message, and no side file ".neu" appears anywhere.
TEST_P(FeldE2e, EmptyLogPathIsRefused) {
  SchreibeDatei("bin/umbenenner.dat", "S -\r\nE _\r\n");
  SchreibeDatei("d/a-1");
  SchreibeDatei("d/b-2");
  const TBaum vorher = Schnappschuss();
  TLauf lauf = Starte({"d\\*.*", "/E"});
  const std::string aus = AlsUtf8(lauf.Ausgabe);
  const std::string zeilenEnde = IstWine() ? "\r\n" : "\n";
  EXPECT_NE(aus.find("Speichere Logdatei \"\"...Fehler!" + zeilenEnde + "Die Logdatei \"\" konnte nicht erstellt werden!"),
            std::string::npos)
      << aus;
  EXPECT_NE(aus.find("Umbenannte Dateien: 0"), std::string::npos) << aus;
  EXPECT_EQ(Schnappschuss(), vorher);
  EXPECT_EQ(lauf.ExitCode, 1);
}

// A list file without a byte-order mark: valid UTF-8 with umlauts (today's
// Notepad) and Windows-1252 (older editors) give the same renames.
TEST_P(FeldE2e, ListFileInUtf8WithoutMarkAndInAnsi) {
  struct TFall {
    const char* Name;
    std::string Liste;
  };
  const TFall faelle[] = {{"UTF-8", "S K\xC3\xBCnstler\r\nE St\xC3\xBC" "ck\r\n"},
                          {"Windows-1252", "S K\xFCnstler\r\nE St\xFC" "ck\r\n"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    fs::remove_all(Pfad("m"));
    SchreibeDatei("bin/umbenenner.dat", f.Liste);
    SchreibeDatei("m/K\xC3\xBCnstler 1.txt", "a");
    SchreibeDatei("m/K\xC3\xBCnstler 2.txt", "b");
    TLauf lauf = Starte({"m\\*.*"});
    EXPECT_NE(AlsUtf8(lauf.Ausgabe).find("Umbenannte Dateien: 2"), std::string::npos) << AlsUtf8(lauf.Ausgabe);
    EXPECT_TRUE(Existiert("m/St\xC3\xBC" "ck 1.txt"));
    EXPECT_TRUE(Existiert("m/St\xC3\xBC" "ck 2.txt"));
  }
}

// "\\?\...\sub.\*.*" works on "sub." and never on "sub" beside it (Wine only:
// the native program knows no extended form).
TEST_P(FeldE2e, ExtendedFormNamesTheFolderWithItsDot) {
  if (!IstWine()) GTEST_SKIP() << "the extended form is Windows'";
  SchreibeDatei("bin/umbenenner.dat", "S -\r\nE _\r\n");
  SchreibeDatei("sub/a-1", "ohne Punkt");
  SchreibeDatei("sub./a-1", "mit Punkt");
  TLauf lauf = Starte({"\\\\?\\" + WinPfad("sub.") + "\\*.*"});
  EXPECT_NE(AlsUtf8(lauf.Ausgabe).find("Umbenannte Dateien: 1"), std::string::npos) << AlsUtf8(lauf.Ausgabe);
  EXPECT_TRUE(Existiert("sub./a_1"));
  EXPECT_TRUE(Existiert("sub/a-1"));
  EXPECT_EQ(LiesDatei("sub./a_1"), "mit Punkt");
}

// A tree whose paths pass 300 characters: /V renames in every folder, and
// /R gives every name back.
TEST_P(FeldE2e, DeepTreeRenamedAndUndone) {
  SchreibeDatei("bin/umbenenner.dat", "S -\r\nE _\r\n");
  std::string ordner = "m";
  int tiefe = 0;
  while (WinPfad(ordner).size() < 310) {
    ordner += "/ordner-" + std::string(30, char('a' + tiefe++));
    SchreibeDatei(ordner + "/d-1", ordner);
  }
  const TBaum vorher = Schnappschuss("m");
  TLauf lauf = Starte({"m\\*.*", "/V"});
  const std::string aus = AlsUtf8(lauf.Ausgabe);
  EXPECT_NE(aus.find("Umbenannte Dateien: " + std::to_string(tiefe) + "  |  Umbenannte Ordner: " +
                     std::to_string(tiefe)),
            std::string::npos)
      << aus;
  EXPECT_NE(aus.find("...OK."), std::string::npos) << aus;
  TLauf undo = Starte({"/R"});
  EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
}

// Runs over read-only files killed at several moments, each followed by /R:
// every file is back with its name, content and read-only flag. The figures
// (renamed before the kill, flags lost) go to the test's output.
TEST_P(FeldE2e, KilledRunsOverReadOnlyFilesLoseNoFlag) {
  const int dateien = 400;
  SchreibeDatei("bin/umbenenner.dat", "S _x\r\nE _y\r\n");
  auto lege = [&] {
    fs::remove_all(Pfad("m"));
    for (int i = 0; i < dateien; ++i) {
      const std::string name = "m/f" + std::to_string(1000 + i) + "_x.txt";
      SchreibeDatei(name, std::to_string(i));
      fs::permissions(Pfad(name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  };
  // A whole run's time, for the moments of the kills.
  lege();
  const TBaum vorher = Schnappschuss("m");
  const auto start = Uhr::now();
  Starte({"m\\*.*"});
  const auto ganz = Uhr::now() - start;
  ASSERT_EQ(Anzahl("m", "_y"), dateien);
  Starte({"/R"});
  ASSERT_EQ(Schnappschuss("m"), vorher);
  int verloren = 0;
  for (int teil : {15, 30, 45, 60, 75, 90}) {
    SCOPED_TRACE(teil);
    lege();
    fs::remove(Pfad("bin/umbenenner.log"));
    pid_t pid = StarteImHintergrund({"m\\*.*"});
    std::this_thread::sleep_for(ganz * teil / 100);
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const int umbenannt = Anzahl("m", "_y");
    // Counted after the undo: a kill may leave the create-probe of a new
    // name (a writable empty file that deletes itself when closed) until
    // the Wine server has closed the dead process's handles.
    TLauf undo = Starte({"/R"});
    int ohneFlag = 0;
    for (const auto& e : fs::directory_iterator(Pfad("m")))
      if ((fs::status(e.path()).permissions() & fs::perms::owner_write) != fs::perms::none) ++ohneFlag;
    verloren += ohneFlag;
    std::cout << "[ Kill ] " << (IstWine() ? "Wine" : "nativ") << " at " << teil << "% of "
              << std::chrono::duration_cast<std::chrono::milliseconds>(ganz).count() << " ms: " << umbenannt
              << " of " << dateien << " renamed, " << ohneFlag << " without read-only flag; after /R: "
              << Anzahl("m", "_x") << " back\n";
    EXPECT_EQ(ohneFlag, 0);
    EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
  }
  EXPECT_EQ(verloren, 0);
}

// Ctrl+C during a run (Wine hands SIGINT to the console's control handlers
// as Ctrl+C): the walk stops as at Esc, the log is saved with a line for
// every rename, and /R gives every name back.
TEST_P(FeldE2e, CtrlCStopsTheRunAsEscDoes) {
  if (!IstWine()) GTEST_SKIP() << "the console control handler is Windows'";
  const int dateien = 600;
  SchreibeDatei("bin/umbenenner.dat", "S _x\r\nE _y\r\n");
  for (int i = 0; i < dateien; ++i) SchreibeDatei("m/f" + std::to_string(1000 + i) + "_x.txt", std::to_string(i));
  const TBaum vorher = Schnappschuss("m");
  const fs::path ausgabe = Pfad("ausgabe.txt");
  pid_t pid = StarteImHintergrund({"m\\*.*"}, ausgabe);
  // Ctrl+C once the walk is under way.
  const auto ende = Uhr::now() + 60s;
  while (Anzahl("m", "_y") < 20 && Uhr::now() < ende) std::this_thread::sleep_for(10ms);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string aus = AlsUtf8(LiesDatei("ausgabe.txt"));
  const int umbenannt = Anzahl("m", "_y");
  EXPECT_TRUE(WIFEXITED(status)) << aus;
  EXPECT_EQ(WEXITSTATUS(status), 3) << "stopped as by Esc";
  EXPECT_NE(aus.find("...OK."), std::string::npos) << aus;
  EXPECT_NE(aus.find("Es wurde durch den Benutzer abgebrochen!"), std::string::npos) << aus;
  EXPECT_NE(aus.find("Umbenannte Dateien: " + std::to_string(umbenannt)), std::string::npos) << aus;
  EXPECT_LT(umbenannt, dateien);
  std::cout << "[ Ctrl+C ] " << umbenannt << " of " << dateien << " renamed before the stop\n";
  TLauf undo = Starte({"/R"});
  EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
}

XO_E2E_VARIANTEN(FeldE2e);

}  // namespace
