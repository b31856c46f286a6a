// The rename log end to end: what a run killed in its key wait leaves, the
// log reached in other forms than its path, a full file system, two runs on
// one log, a hidden log, and the modes of entries through a rename and its
// undo.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "XoE2e.h"
#include "../XoTestHilfen.h"

namespace fs = std::filesystem;

namespace {
using namespace std::chrono_literals;

const std::string Bom = "\xFF\xFE";

std::string LogBytes(const std::vector<std::string>& zeilen) {
  std::string b = Bom;
  for (const auto& z : zeilen) b += Utf16Le(z + "\r\n");
  return b;
}

mode_t Modus(const fs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// A run on a pseudo-terminal that goes on while the test acts on it.
struct TTerminalLauf {
  pid_t Pid = -1;
  int Master = -1;
  std::string Ausgabe;

  // Reads output until the text has appeared (true) or the time is up.
  bool WarteAuf(const std::string& text, std::chrono::seconds zeit = 60s) {
    auto ende = std::chrono::steady_clock::now() + zeit;
    while (Ausgabe.find(text) == std::string::npos && std::chrono::steady_clock::now() < ende) Lies(100);
    return Ausgabe.find(text) != std::string::npos;
  }
  void Lies(int ms) {
    pollfd p{Master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char puffer[4096];
    ssize_t n = read(Master, puffer, sizeof puffer);
    if (n > 0) Ausgabe.append(puffer, static_cast<size_t>(n));
  }
  void Taste(const std::string& t) { EXPECT_EQ(write(Master, t.data(), t.size()), ssize_t(t.size())); }
  // Sends the signal (0: none) and waits for the end; the wait status.
  int Ende(int signal) {
    if (signal) kill(Pid, signal);
    int status = 0;
    for (auto ende = std::chrono::steady_clock::now() + 60s; waitpid(Pid, &status, WNOHANG) == 0;) {
      Lies(50);
      if (std::chrono::steady_clock::now() > ende) {
        kill(Pid, SIGKILL);
        waitpid(Pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
      }
    }
    Lies(0);
    close(Master);
    return status;
  }
};

// Starts a program in the test's folder with its output in a file; the pid.
pid_t StarteNebenher(std::vector<std::string> befehl, const fs::path& ordner, const fs::path& ausgabe) {
  std::vector<char*> argv;
  for (auto& a : befehl) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int aus = open(ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int ein = open("/dev/null", O_RDONLY);
    dup2(ein, 0);
    dup2(aus, 1);
    dup2(aus, 2);
    setenv("WINEDEBUG", "-all", 1);
    if (chdir(ordner.c_str()) != 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

class LogE2e : public TE2e {
 protected:
  // The line end of redirected output.
  std::string Nl() const { return IstWine() ? "\r\n" : "\n"; }

  TTerminalLauf StarteImTerminal(const std::vector<std::string>& argumente) const {
    std::vector<std::string> befehl = Befehl(argumente);
    std::vector<char*> argv;
    for (auto& a : befehl) argv.push_back(a.data());
    argv.push_back(nullptr);
    TTerminalLauf lauf;
    winsize groesse{};
    groesse.ws_row = 50;
    groesse.ws_col = 200;
    lauf.Pid = forkpty(&lauf.Master, nullptr, nullptr, &groesse);
    if (lauf.Pid == 0) {
      if (chdir(Pfad().c_str()) != 0) _exit(126);
      setenv("WINEDEBUG", "-all", 1);
      if (!getenv("TERM")) setenv("TERM", "xterm", 1);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    EXPECT_GT(lauf.Pid, 0);
    return lauf;
  }

  std::vector<std::string> Umbenennen(const std::string& muster, const std::string& log) const {
    return {WinPfad(muster), "/V", "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad(log)};
  }
  TLauf Rueckgaengig(const std::string& log) const { return Starte({"/R", "/E:" + WinPfad(log)}); }
};

// A run killed while it waits for a key after a failed rename: before any
// move the previous log stays byte for byte; after one it is this run's log
// with that move, which /R undoes. The side file it leaves goes at the next
// start.
TEST_P(LogE2e, KillDuringTheKeyWait) {
  if (IstWine()) GTEST_SKIP() << "Wine gives a program on a pseudo-terminal no console input to wait on";
  const std::string alterLog = LogBytes({"Z:\\alt\\x\tZ:\\alt\\y"});
  struct TFall {
    const char* Name;
    int Signal;
    bool ErsteGelingt;  // m/c2.txt is renamed before m/s/a1.txt fails
  };
  const TFall faelle[] = {{"SIGINT, nichts umbenannt", SIGINT, false},
                          {"SIGKILL, nichts umbenannt", SIGKILL, false},
                          {"SIGINT, eine Umbenennung", SIGINT, true},
                          {"SIGKILL, eine Umbenennung", SIGKILL, true}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    fs::remove_all(Pfad("m"));
    SchreibeDatei("m/s/a1.txt", "eins");
    if (f.ErsteGelingt) SchreibeDatei("m/c2.txt", "zwei");
    SchreibeDatei("liste.dat", "S 1\r\nE ?\r\nS 2\r\nE 3\r\n");
    SchreibeDatei("r.log", alterLog);
    const TBaum vorher = Schnappschuss("m");
    TTerminalLauf lauf = StarteImTerminal(Umbenennen("m\\*.*", "r.log"));
    ASSERT_TRUE(lauf.WarteAuf("(Taste)...")) << lauf.Ausgabe;
    const std::string logInDerWarte = LiesDatei("r.log");
    int status = lauf.Ende(f.Signal);
    EXPECT_TRUE(WIFSIGNALED(status)) << lauf.Ausgabe;
    std::string log = LiesDatei("r.log");
    EXPECT_EQ(log, logInDerWarte);
    log = OhneNullSchluss(log);
    if (f.ErsteGelingt) {
      EXPECT_EQ(Sichtbar(log), Sichtbar(LogBytes({WinPfad("m\\c2.txt") + "\t" + WinPfad("m\\c3.txt")})));
      TLauf undo = Rueckgaengig("r.log");
      EXPECT_EQ(Schnappschuss("m"), vorher) << AlsUtf8(undo.Ausgabe);
    } else {
      EXPECT_EQ(Sichtbar(log), Sichtbar(alterLog));
      EXPECT_EQ(Schnappschuss("m"), vorher);
    }
    // The next run finds the side file of the killed one and clears it away.
    SchreibeDatei("liste.dat", "S 1\r\nE 4\r\n");
    TLauf weiter = Starte(Umbenennen("m\\*.*", "r.log"));
    EXPECT_NE(AlsUtf8(weiter.Ausgabe).find("...OK."), std::string::npos) << AlsUtf8(weiter.Ausgabe);
    EXPECT_FALSE(Existiert("r.log.neu"));
    EXPECT_EQ(Sichtbar(LiesDatei("r.log")),
              Sichtbar(LogBytes({WinPfad("m\\s\\a1.txt") + "\t" + WinPfad("m\\s\\a4.txt")})));
  }
}

// The walk passes over its own log however the log's path names it: a
// relative path in the walked folder, and the program's folder walked
// through a link to it with the default log.
TEST_P(LogE2e, OwnLogInAnotherForm) {
  SchreibeDatei("m/prot.log", LogBytes({"Z:\\alt\\x\tZ:\\alt\\y"}));
  SchreibeDatei("m/prot-a.txt", "a");
  SchreibeDatei("m/liste.dat", "S prot\r\nE neu\r\n");
  TLauf relativ = Starte({"*.*", "/L:liste.dat", "/E:prot.log"}, "m");
  EXPECT_NE(AlsUtf8(relativ.Ausgabe).find("...OK."), std::string::npos) << AlsUtf8(relativ.Ausgabe);
  EXPECT_EQ(Sichtbar(LiesDatei("m/prot.log")),
            Sichtbar(LogBytes({WinPfad("m\\prot-a.txt") + "\t" + WinPfad("m\\neu-a.txt")})));
  EXPECT_FALSE(Existiert("m/neu.log"));

  fs::create_directory_symlink(Pfad("bin"), Pfad("zum-bin"));
  SchreibeDatei("bin/umbenenner.log", LogBytes({"Z:\\alt\\x\tZ:\\alt\\y"}));
  SchreibeDatei("bin/alt.log", "x");
  SchreibeDatei("bin/umbenenner.dat", "S a\r\nE b\r\n");  // natively a portable copy: its log lies in bin
  SchreibeDatei("liste.dat", "S umbenenner\r\nE xx\r\nS alt\r\nE neu\r\n");
  TLauf durchLink = Starte({WinPfad("zum-bin\\*.log"), "/L:" + WinPfad("liste.dat")});
  EXPECT_NE(AlsUtf8(durchLink.Ausgabe).find("Umbenannte Dateien: 1 "), std::string::npos)
      << AlsUtf8(durchLink.Ausgabe);
  EXPECT_TRUE(Existiert("bin/neu.log"));
  EXPECT_EQ(Sichtbar(LiesDatei("bin/umbenenner.log")),
            Sichtbar(LogBytes({WinPfad("zum-bin\\alt.log") + "\t" + WinPfad("zum-bin\\neu.log")})));
}

// A tmpfs of the given size at Ziel, made by a test and removed also when
// the test fails.
struct TMount {
  fs::path Ziel;
  bool Aktiv = false;
  // false (errno set) when mounting is not allowed here.
  bool Haenge(const char* groesse) {
    fs::create_directory(Ziel);
    Aktiv = mount("xo-voll", Ziel.c_str(), "tmpfs", 0, (std::string("size=") + groesse).c_str()) == 0;
    return Aktiv;
  }
  ~TMount() {
    if (Aktiv) umount2(Ziel.c_str(), MNT_DETACH);
  }
};

// A small file system that fills up while the log grows: the walk ends at
// the entry whose line does not fit, the save reports it, and /R brings
// back every entry that was renamed.
TEST_P(LogE2e, FullFileSystem) {
  TMount eingehaengt{Pfad("voll")};
  if (!eingehaengt.Haenge("64k")) GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
  const std::string lang(120, 'n');
  for (int i = 0; i < 300; ++i) SchreibeDatei("voll/m/" + lang + "-" + std::to_string(i), "");
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  const TBaum vorher = Schnappschuss("voll/m");
  TLauf lauf = Starte({WinPfad("voll\\m\\*.*"), "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("voll\\r.log")});
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  EXPECT_NE(ausgabe.find("Speichere Logdatei \"" + WinPfad("voll\\r.log") + "\"...Fehler!" + Nl() + "Die Logdatei \"" +
                         WinPfad("voll\\r.log") + "\" konnte nicht erstellt werden!" + Nl()),
            std::string::npos)
      << ausgabe;
  TBaum danach = Schnappschuss("voll/m");
  int umbenannt = 0;
  for (const auto& [name, art] : danach) umbenannt += name.find('_') != std::string::npos;
  EXPECT_GT(umbenannt, 0) << ausgabe;
  EXPECT_LT(umbenannt, 300) << ausgabe;
  EXPECT_NE(ausgabe.find("Umbenannte Dateien: " + std::to_string(umbenannt) + " "), std::string::npos) << ausgabe;
  TLauf undo = Rueckgaengig("voll\\r.log");
  EXPECT_EQ(Schnappschuss("voll/m"), vorher) << AlsUtf8(undo.Ausgabe);
  std::cout << "Volles Dateisystem: " << umbenannt << " of 300 renamed, all on record\n";
}

// The log on a small file system filled to one level after another: from
// no room for the first line to room for all, across the log's first chunk.
// The run never dies of a signal; it either ends with the whole log, or
// reports the log as not written, with every rename done on record, and
// /R brings the tree back.
TEST_P(LogE2e, FullFileSystemAtEveryLevel) {
  TMount eingehaengt{Pfad("voll")};
  if (!eingehaengt.Haenge("2m")) GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
  // Natively the log grows past its first chunk (about 1.3 MiB); under Wine
  // a smaller one.
  const int anzahl = IstWine() ? 150 : 2000;
  const std::string lang(120, 'n');
  for (int i = 0; i < anzahl; ++i) SchreibeDatei("voll/m/" + lang + "-" + std::to_string(i), "");
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  const TBaum vorher = Schnappschuss("voll/m");
  const std::string log = WinPfad("voll\\r.log");
  int ganz = 0, gescheitert = 0;
  for (int frei_kib : {0, 1, 4, 12, 64, 200, 600, 1020, 1030, 1300, 1600, 2048}) {
    SCOPED_TRACE(std::to_string(frei_kib) + " KiB frei");
    fs::remove(Pfad("voll/r.log"));
    fs::remove(Pfad("voll/fueller"));
    struct statvfs sv {};
    ASSERT_EQ(statvfs(eingehaengt.Ziel.c_str(), &sv), 0);
    const uint64_t frei = uint64_t(sv.f_bavail) * sv.f_frsize, ziel = uint64_t(frei_kib) << 10;
    if (ziel < frei) {
      std::ofstream fueller(Pfad("voll/fueller"), std::ios::binary);
      fueller << std::string(frei - ziel, 'f');
    }
    TLauf lauf = Starte({WinPfad("voll\\m\\*.*"), "/L:" + WinPfad("liste.dat"), "/E:" + log});
    const std::string ausgabe = AlsUtf8(lauf.Ausgabe);
    EXPECT_EQ(lauf.Signal, 0) << ausgabe;
    int umbenannt = 0;
    std::set<std::string> neu;
    if (Existiert("voll/r.log"))
      for (const auto& z : LiesLogZeilen(LiesDatei("voll/r.log"))) neu.insert(Utf16ZuUtf8(z.substr(z.rfind(u'\\') + 1)));
    for (const auto& [name, art] : Schnappschuss("voll/m"))
      if (name.find('_') != std::string::npos) {
        ++umbenannt;
        EXPECT_TRUE(neu.count(name)) << name << " renamed without its line";
      }
    if (lauf.ExitCode == 0) {
      ++ganz;
      EXPECT_EQ(umbenannt, anzahl);
      EXPECT_EQ(neu.size(), size_t(anzahl));
    } else {
      ++gescheitert;
      EXPECT_EQ(lauf.ExitCode, 1);
      EXPECT_NE(ausgabe.find("...Fehler!" + Nl() + "Die Logdatei \"" + log + "\" konnte nicht erstellt werden!"),
                std::string::npos)
          << ausgabe;
      EXPECT_EQ(neu.size(), size_t(umbenannt));
    }
    if (umbenannt) {
      TLauf undo = Rueckgaengig("voll\\r.log");
      EXPECT_EQ(Schnappschuss("voll/m"), vorher) << AlsUtf8(undo.Ausgabe);
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(ganz, 0);
  EXPECT_GT(gescheitert, 0);
  std::cout << "Fuellstaende: " << ganz << " whole, " << gescheitert << " with the log failed\n";
}

// Two runs on one log: while the first waits for a key (before its first
// move, holding its side file; or after it, holding the log), the second
// moves nothing and reports the log; the first ends normally with its
// whole record.
TEST_P(LogE2e, TwoRunsOnOneLog) {
  if (IstWine()) GTEST_SKIP() << "Wine gives a program on a pseudo-terminal no console input to wait on";
  for (bool ersteGelingt : {false, true}) {
    SCOPED_TRACE(ersteGelingt ? "nach dem Ersetzen" : "vor dem Ersetzen");
    fs::remove_all(Pfad("m"));
    fs::remove_all(Pfad("n"));
    SchreibeDatei("m/s/a1.txt");
    if (ersteGelingt) SchreibeDatei("m/c2.txt");
    for (int i = 0; i < 5; ++i) SchreibeDatei("n/b2-" + std::to_string(i));
    SchreibeDatei("liste.dat", "S 1\r\nE ?\r\nS 2\r\nE 3\r\n");
    SchreibeDatei("r.log", LogBytes({"Z:\\alt\\x\tZ:\\alt\\y"}));
    const TBaum n = Schnappschuss("n");
    TTerminalLauf erster = StarteImTerminal(Umbenennen("m\\*.*", "r.log"));
    ASSERT_TRUE(erster.WarteAuf("(Taste)...")) << erster.Ausgabe;
    const std::string log = LiesDatei("r.log");
    TLauf zweiter = Starte(Umbenennen("n\\*.*", "r.log"));
    EXPECT_NE(AlsUtf8(zweiter.Ausgabe).find("...Fehler!" + Nl() + "Die Logdatei \"" + WinPfad("r.log") +
                                            "\" konnte nicht erstellt werden!"),
              std::string::npos)
        << AlsUtf8(zweiter.Ausgabe);
    EXPECT_EQ(Schnappschuss("n"), n);
    EXPECT_EQ(LiesDatei("r.log"), log);
    erster.Taste("x");
    EXPECT_TRUE(WIFEXITED(erster.Ende(0)));
    EXPECT_NE(erster.Ausgabe.find("...OK."), std::string::npos) << erster.Ausgabe;
    if (ersteGelingt)
      EXPECT_EQ(Sichtbar(LiesDatei("r.log")),
                Sichtbar(LogBytes({WinPfad("m\\c2.txt") + "\t" + WinPfad("m\\c3.txt")})));
    else
      EXPECT_EQ(LiesDatei("r.log"), log);
  }
}

// Two long runs at once on one log, without a key wait to hold the first
// (so under Wine as well): the second starts once the first has written its
// first line, and moves nothing while the first runs; the log holds the
// first run's lines only, every one of them.
TEST_P(LogE2e, TwoRunsAtTheSameTime) {
  const int anzahl = IstWine() ? 1500 : 6000;
  for (int i = 0; i < anzahl; ++i) SchreibeDatei("m/a-" + std::to_string(i));
  for (int i = 0; i < 5; ++i) SchreibeDatei("n/b-" + std::to_string(i));
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  const TBaum n = Schnappschuss("n");
  pid_t erster = StarteNebenher(Befehl(Umbenennen("m\\*.*", "r.log")), Pfad(), Pfad("erster.txt"));
  ASSERT_GT(erster, 0);
  int status = 0;
  bool laeuft = true;
  auto ende = std::chrono::steady_clock::now() + 60s;
  while (!Existiert("r.log.neu") && !Existiert("r.log") && (laeuft = waitpid(erster, &status, WNOHANG) == 0) &&
         std::chrono::steady_clock::now() < ende)
    std::this_thread::sleep_for(1ms);
  TLauf zweiter = Starte(Umbenennen("n\\*.*", "r.log"));
  laeuft = laeuft && waitpid(erster, &status, WNOHANG) == 0;
  if (laeuft) waitpid(erster, &status, 0);
  std::string ausgabe = LiesDatei("erster.txt");
  if (!laeuft) GTEST_SKIP() << "the first run ended before the second was under way";
  EXPECT_NE(AlsUtf8(zweiter.Ausgabe).find("...Fehler!" + Nl() + "Die Logdatei \"" + WinPfad("r.log") +
                                          "\" konnte nicht erstellt werden!"),
            std::string::npos)
      << AlsUtf8(zweiter.Ausgabe);
  EXPECT_EQ(Schnappschuss("n"), n);
  EXPECT_NE(AlsUtf8(ausgabe).find("...OK." + Nl()), std::string::npos) << AlsUtf8(ausgabe);
  std::string log = LiesDatei("r.log");
  size_t zeilen = 0, fremde = 0;
  for (size_t p = 0; (p = log.find(Utf16Le("\r\n"), p)) != std::string::npos; p += 4) ++zeilen;
  for (size_t p = 0; (p = log.find(Utf16Le("\\n\\"), p)) != std::string::npos; ++p) ++fremde;
  EXPECT_EQ(zeilen, size_t(anzahl));
  EXPECT_EQ(fremde, 0u);
  std::cout << "Zwei Laeufe: the first renamed " << zeilen << ", the second nothing\n";
}

// Under Wine a name beginning with "." is hidden; such a log is written by
// one run after another all the same.
TEST_P(LogE2e, HiddenLogTwice) {
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  for (const std::string name : {"a-1", "b-2"}) {
    SCOPED_TRACE(name);
    SchreibeDatei("m/" + name);
    TLauf lauf = Starte(Umbenennen("m\\*.*", ".r.log"));
    EXPECT_NE(AlsUtf8(lauf.Ausgabe).find("...OK."), std::string::npos) << AlsUtf8(lauf.Ausgabe);
    std::string neu = name;
    neu[1] = '_';
    EXPECT_EQ(Sichtbar(LiesDatei(".r.log")),
              Sichtbar(LogBytes({WinPfad("m\\" + name) + "\t" + WinPfad("m\\" + neu)})));
  }
  TLauf undo = Rueckgaengig(".r.log");
  EXPECT_TRUE(Existiert("m/b-2")) << AlsUtf8(undo.Ausgabe);
}

// Modes through a rename and its undo: natively every bit stays; under Wine,
// which maps the read-only flag onto the write bits, a folder's mode.
TEST_P(LogE2e, ModesStay) {
  struct TFall {
    const char* Name;
    mode_t Modus;
    bool Ordner;
  };
  const TFall faelle[] = {{"d-464", 0464, false}, {"d-060", 0060, false}, {"d-444", 0444, false},
                          {"d-644", 0644, false}, {"o-555", 0555, true},  {"o-755", 0755, true}};
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  for (const auto& f : faelle) {
    if (f.Ordner)
      LegeOrdnerAn("m/" + std::string(f.Name));
    else
      SchreibeDatei("m/" + std::string(f.Name), f.Name);
    fs::permissions(Pfad("m/" + std::string(f.Name)), static_cast<fs::perms>(f.Modus));
  }
  TLauf lauf = Starte(Umbenennen("m\\*.*", "r.log"));
  for (int schritt = 0; schritt < 2; ++schritt) {
    for (const auto& f : faelle) {
      std::string name = f.Name;
      if (schritt == 0) name[1] = '_';
      SCOPED_TRACE(name);
      ASSERT_TRUE(Existiert("m/" + name)) << AlsUtf8(lauf.Ausgabe);
      if (IstWine() && !f.Ordner) continue;
      EXPECT_EQ(Modus(Pfad("m/" + name)), f.Modus) << std::oct << Modus(Pfad("m/" + name));
    }
    if (schritt == 0) lauf = Rueckgaengig("r.log");
  }
}

// The native program and the Windows program under Wine at once on one log,
// either one first (the native one held in a key wait after its first move,
// the Windows one by a long run): the second sees the first one's hold,
// moves nothing and reports the log; the first ends with its whole record.
TEST_P(LogE2e, NativeAndWindowsProgramSeeEachOthersRun) {
  const char* exe = std::getenv("XO_WIN_EXE");
  if (IstWine() || !exe || !*exe) GTEST_SKIP() << "needs both programs: the native variant with XO_WIN_EXE";
  auto windows = [&](const std::string& muster, const std::string& ausgabe) {
    std::vector<std::string> b{"wine", exe};
    for (auto& a : Umbenennen(muster, "r.log")) b.push_back(a);
    return StarteNebenher(b, Pfad(), Pfad(ausgabe));
  };
  for (int i = 0; i < 5; ++i) SchreibeDatei("n/b2-" + std::to_string(i));
  const TBaum n = Schnappschuss("n");
  {
    SCOPED_TRACE("native first");
    SchreibeDatei("m/s/a1.txt");
    SchreibeDatei("m/c2.txt");
    SchreibeDatei("liste.dat", "S 1\r\nE ?\r\nS 2\r\nE 3\r\n");
    TTerminalLauf erster = StarteImTerminal(Umbenennen("m\\*.*", "r.log"));
    ASSERT_TRUE(erster.WarteAuf("(Taste)...")) << erster.Ausgabe;
    int status = 0;
    waitpid(windows("n\\*.*", "zweiter.txt"), &status, 0);
    EXPECT_NE(LiesDatei("zweiter.txt").find("...Fehler!"), std::string::npos) << LiesDatei("zweiter.txt");
    EXPECT_EQ(Schnappschuss("n"), n);
    erster.Taste("x");
    EXPECT_TRUE(WIFEXITED(erster.Ende(0)));
    EXPECT_NE(erster.Ausgabe.find("...OK."), std::string::npos) << erster.Ausgabe;
    EXPECT_EQ(Sichtbar(LiesDatei("r.log")),
              Sichtbar(LogBytes({WinPfad("m\\c2.txt") + "\t" + WinPfad("m\\c3.txt")})));
  }
  {
    SCOPED_TRACE("Windows first");
    fs::remove_all(Pfad("m"));
    const int anzahl = 1500;
    for (int i = 0; i < anzahl; ++i) SchreibeDatei("m/a-" + std::to_string(i));
    SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
    pid_t erster = windows("m\\*.*", "erster.txt");
    ASSERT_GT(erster, 0);
    int status = 0;
    bool laeuft = true;
    auto ende = std::chrono::steady_clock::now() + 60s;
    while (!Existiert("r.log.neu") && (laeuft = waitpid(erster, &status, WNOHANG) == 0) &&
           std::chrono::steady_clock::now() < ende)
      std::this_thread::sleep_for(1ms);
    TLauf zweiter = Starte(Umbenennen("n\\*.*", "r.log"));
    laeuft = laeuft && waitpid(erster, &status, WNOHANG) == 0;
    if (laeuft) waitpid(erster, &status, 0);
    if (!laeuft) GTEST_SKIP() << "the first run ended before the second was under way";
    EXPECT_NE(AlsUtf8(zweiter.Ausgabe).find("...Fehler!"), std::string::npos) << AlsUtf8(zweiter.Ausgabe);
    EXPECT_EQ(Schnappschuss("n"), n);
    EXPECT_NE(LiesDatei("erster.txt").find("...OK."), std::string::npos) << LiesDatei("erster.txt");
    std::string log = LiesDatei("r.log");
    size_t zeilen = 0;
    for (size_t p = 0; (p = log.find(Utf16Le("\r\n"), p)) != std::string::npos; p += 4) ++zeilen;
    EXPECT_EQ(zeilen, size_t(anzahl));
  }
}

// /R holds the log from its start to its end: a rename run started on the
// same log while /R waits at a failed line moves nothing and leaves the log
// as it was.
TEST_P(LogE2e, RenameRunDuringAnUndoMovesNothing) {
  if (IstWine()) GTEST_SKIP() << "Wine gives a program on a pseudo-terminal no console input to wait on";
  SchreibeDatei("m/b_2", "b");
  for (int i = 0; i < 5; ++i) SchreibeDatei("n/c-" + std::to_string(i));
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  const std::string log = LogBytes({WinPfad("m\\b-2") + "\t" + WinPfad("m\\b_2"),
                                    WinPfad("m\\f-9") + "\t" + WinPfad("m\\f_9")});
  SchreibeDatei("r.log", log);
  const TBaum n = Schnappschuss("n");
  TTerminalLauf undo = StarteImTerminal({"/R", "/E:" + WinPfad("r.log")});
  ASSERT_TRUE(undo.WarteAuf("(Taste)...")) << undo.Ausgabe;
  TLauf zweiter = Starte(Umbenennen("n\\*.*", "r.log"));
  EXPECT_NE(AlsUtf8(zweiter.Ausgabe).find("...Fehler!"), std::string::npos) << AlsUtf8(zweiter.Ausgabe);
  EXPECT_EQ(Schnappschuss("n"), n);
  EXPECT_EQ(LiesDatei("r.log"), log);
  undo.Taste("x");
  EXPECT_TRUE(WIFEXITED(undo.Ende(0)));
  EXPECT_TRUE(Existiert("m/b-2")) << undo.Ausgabe;
  EXPECT_EQ(LiesDatei("r.log"), log);
  EXPECT_FALSE(Existiert("r.log.neu"));
}

XO_E2E_VARIANTEN(LogE2e);

}  // namespace
