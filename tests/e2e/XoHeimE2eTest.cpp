// At home on Linux and in scripts, end to end: the user's folders, Linux
// paths, --help and --version, the exit codes, the status line on a
// terminal, and an undo of what is back already.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "XoE2e.h"
#include "../XoTestHilfen.h"
#include "platform/XoUnicode.h"

namespace fs = std::filesystem;

namespace {
// What a terminal shows of the output: CR goes to the line's start, BS one
// column back, every other character writes over what stands there; blanks
// at the end of a line do not show. Bell and the like show nothing.
std::string Bildschirm(const std::string& ausgabe) {
  std::vector<std::u16string> zeilen(1);
  size_t spalte = 0;
  for (char16_t c : Utf8ToU16(ausgabe)) {
    std::u16string& z = zeilen.back();
    if (c == u'\n') {
      zeilen.emplace_back();
      spalte = 0;
    } else if (c == u'\r') {
      spalte = 0;
    } else if (c == u'\b') {
      if (spalte > 0) --spalte;
    } else if (c >= u' ') {
      if (spalte < z.size())
        z[spalte] = c;
      else
        z += c;
      ++spalte;
    }
  }
  std::string text;
  for (auto& z : zeilen) {
    while (!z.empty() && z.back() == u' ') z.pop_back();
    text += U16ToUtf8(z) + "\n";
  }
  return text;
}

// The native path of a path in the program's view (Z:\tmp\a as /tmp/a).
std::string NativVon(const std::string& win) {
  std::string p = win.substr(2);
  for (auto& c : p)
    if (c == '\\') c = '/';
  return p;
}

class HeimE2e : public TE2e {
 protected:
  void Liste() const { SchreibeDatei("bin/umbenenner.dat", "S _x\r\nE _y\r\n"); }
  std::string Log() const { return WinPfad("bin\\umbenenner.log"); }
};

// --- Both programs ----------------------------------------------------------

TEST_P(HeimE2e, ExitCodesTellEveryOutcome) {
  Liste();
  SchreibeDatei("fehler.dat", "S _x\r\nE ?\r\n");  // "?" is no name's character
  SchreibeDatei("hand.log", Utf16Zeilen({u"Z:\\nirgends\\a.txt\tZ:\\nirgends\\b.txt"}));
  struct {
    const char* Fall;
    std::vector<std::string> Argumente;
    int ExitCode;
  } faelle[] = {
      {"renamed", {"m\\*.txt"}, 0},
      {"nothing matched", {"m\\*.doc"}, 0},
      {"help", {"/H"}, 0},
      {"--help", {"--help"}, 0},
      {"--version", {"--version"}, 0},
      {"undo of the run before", {"/R"}, 0},
      {"unknown switch", {"m\\*.txt", "/Z"}, 2},
      {"no Indatei", {"/V"}, 2},
      {"/R with a file", {"/R", "m\\*.txt"}, 2},
      {"list file missing", {"m\\*.txt", "/L:fehlt.dat"}, 1},
      {"folder missing", {"fehlt\\*.txt"}, 1},
      {"log missing for /R", {"/R", "/E:fehlt.log"}, 1},
      {"log cannot be created", {"m\\*.txt", "/E:fehlt\\x.log"}, 1},
      {"rename failed", {"m\\*.txt", "/L:fehler.dat"}, 1},
      {"undo line whose entry is gone", {"/R", "/E:hand.log"}, 1},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Fall);
    SchreibeDatei("m/a_x.txt");
    TLauf lauf = Starte(f.Argumente);
    EXPECT_EQ(lauf.ExitCode, f.ExitCode) << Sichtbar(AlsUtf8(lauf.Ausgabe));
    fs::remove_all(Pfad("m"));
  }
  // Nothing but the log could be renamed where the log failed.
  EXPECT_FALSE(Existiert("fehlt"));
}

TEST_P(HeimE2e, HelpAndVersionAsTheOnlyArgument) {
  TLauf version = Starte({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Ausgabe, Kodiere(ProgrammName() + " V1.20 (Build 2025-06)\r\n"));

  TLauf hilfe = Starte({"/H"});
  TLauf lang = Starte({"--help"});
  EXPECT_EQ(lang.ExitCode, 0);
  EXPECT_EQ(lang.Ausgabe, hilfe.Ausgabe);

  // With anything beside it, "--help" is a file argument as before.
  TLauf zwei = Starte({"--help", "/V"});
  EXPECT_EQ(zwei.ExitCode, 1);
  EXPECT_EQ(zwei.Ausgabe.find("Syntax: "), std::string::npos);
}

TEST_P(HeimE2e, ASecondUndoIsQuietAndSucceeds) {
  Liste();
  SchreibeDatei("m/a_x.txt");
  SchreibeDatei("m/b_x.txt");
  ASSERT_EQ(Starte({"m\\*.txt"}).ExitCode, 0);
  ASSERT_TRUE(Existiert("m/a_y.txt"));
  const std::string echo = "Rücksetzen: Ja\r\nLogdatei: \"" + Log() + "\"\r\n\r\nRückumbenennung läuft...\r\n\r\n";
  ErwarteNachKopf(Starte({"/R"}), echo + "Rückumbenannte Dateien: 2  |  Rückumbenannte Ordner: 0\r\n");
  // No attempt, no message, no key wait, no count.
  ErwarteNachKopf(Starte({"/R"}), echo + "Rückumbenannte Dateien: 0  |  Rückumbenannte Ordner: 0\r\n");
  EXPECT_TRUE(Existiert("m/a_x.txt"));
  EXPECT_TRUE(Existiert("m/b_x.txt"));

  // An entry that is gone altogether is still a failure.
  fs::remove(Pfad("m/a_x.txt"));
  TLauf lauf = Starte({"/R"});
  EXPECT_EQ(lauf.ExitCode, 1);
  EXPECT_NE(AlsUtf8(lauf.Ausgabe).find("rückumbenannt werden, (Taste)..."), std::string::npos);
}

// --- The native program ------------------------------------------------------

class HeimNativE2e : public HeimE2e {
 protected:
  void SetUp() override {
    HeimE2e::SetUp();
    if (IstWine()) GTEST_SKIP() << "the host's rules hold for the native program";
  }
  // The user's list file, in the default folder.
  void NutzerListe() const { SchreibeDatei("heim/.config/umbenenner/umbenenner.dat", "S _x\r\nE _y\r\n"); }
  // The line of the echo that begins with anfang, without it.
  static std::string EchoZeile(const std::string& ausgabe, const std::string& anfang) {
    size_t p = ausgabe.find("\n" + anfang);
    if (p == std::string::npos) return "(" + anfang + " missing)";
    p += 1 + anfang.size();
    return ausgabe.substr(p, ausgabe.find('\n', p) - p);
  }
};

TEST_P(HeimNativE2e, ArgumentsInLinuxFormAreShownInTheWindowsView) {
  NutzerListe();
  SchreibeDatei("liste.dat", "S _x\r\nE _y\r\n");
  LegeOrdnerAn("arbeit/m");
  LegeOrdnerAn("heim/Musik");
  struct {
    std::vector<std::string> Argumente;
    std::string Indatei, Listendatei, Logdatei;  // relative to the test's folder
  } faelle[] = {
      {{Pfad("arbeit/m").string() + "/*.mp3"}, "arbeit\\m\\*.mp3", {}, {}},
      {{"m/*.mp3"}, "arbeit\\m\\*.mp3", {}, {}},
      {{"./m/*.mp3"}, "arbeit\\m\\*.mp3", {}, {}},
      {{"~/Musik/*.mp3"}, "heim\\Musik\\*.mp3", {}, {}},
      {{"m\\*.mp3", "/v"}, "arbeit\\m\\*.mp3", {}, {}},
      {{"m/", "/L:../liste.dat"}, "arbeit\\m\\*.*", "liste.dat", {}},
      {{"m/*.mp3", "/E:~/prot.log"}, "arbeit\\m\\*.mp3", {}, "heim\\prot.log"},
      {{"m/*.mp3", "/E:" + Pfad("x.log").string()}, "arbeit\\m\\*.mp3", {}, "x.log"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Argumente[0] + " " + (f.Argumente.size() > 1 ? f.Argumente[1] : ""));
    TLauf lauf = Starte(f.Argumente, "arbeit");
    EXPECT_EQ(lauf.ExitCode, 0) << lauf.Ausgabe;
    EXPECT_EQ(EchoZeile(lauf.Ausgabe, "Indatei: "), "\"" + WinPfad(f.Indatei) + "\"");
    // A relative switch value is echoed as typed, with "\".
    std::string liste = f.Listendatei.empty() ? WinPfad("heim\\.config\\umbenenner\\umbenenner.dat") : "..\\liste.dat";
    EXPECT_EQ(EchoZeile(lauf.Ausgabe, "Listendatei: "), "\"" + liste + "\"");
    std::string log = WinPfad(f.Logdatei.empty() ? "heim\\.local\\state\\umbenenner\\umbenenner.log" : f.Logdatei);
    EXPECT_EQ(EchoZeile(lauf.Ausgabe, "Logdatei: "), "\"" + log + "\"");
  }
}

TEST_P(HeimNativE2e, WildcardsTheShellExpandedAreRefused) {
  NutzerListe();
  SchreibeDatei("a_x.mp3");
  SchreibeDatei("b_x.mp3");
  SchreibeDatei("c_x.mp3");
  ErwarteNachKopf(Starte({"a_x.mp3", "b_x.mp3", "c_x.mp3"}),
                  "Es wurden 3 Dateien angegeben: Die Shell hat wohl Wildcards durch passende Dateinamen ersetzt.\n"
                  "Wildcards gehören in Anführungszeichen, zum Beispiel: umbenenner '*.mp3'\n",
                  2);
  EXPECT_TRUE(Existiert("a_x.mp3"));
  EXPECT_FALSE(Existiert("heim/.local")) << "nothing is written";
}

// A second local user without root rights, made for the test.
class TNutzer {
 public:
  TNutzer() {
    if (geteuid() != 0) return;
    Name = "xoheim" + std::to_string(getpid() % 100000);
    std::string befehl = "useradd -M -N -s /usr/sbin/nologin " + Name + " >/dev/null 2>&1";
    if (std::system(befehl.c_str()) != 0) return;
    if (const passwd* pw = getpwnam(Name.c_str())) {
      Uid = pw->pw_uid;
      Gid = pw->pw_gid;
      Da = true;
    }
  }
  ~TNutzer() {
    if (Da) (void)!std::system(("userdel " + Name + " >/dev/null 2>&1").c_str());
  }
  bool Da = false;
  std::string Name;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

TEST_P(HeimNativE2e, AUserWithoutRootRightsRunsWithTheDefaultsOfHisFolders) {
  TNutzer nutzer;
  if (!nutzer.Da) GTEST_SKIP() << "no second user can be made here";
  SchreibeDatei("m/a_x.txt");
  SchreibeDatei("m/b_x.txt");
  LegeOrdnerAn("heim");
  for (const auto& e : fs::recursive_directory_iterator(Pfad()))
    ASSERT_EQ(lchown(e.path().c_str(), nutzer.Uid, nutzer.Gid), 0);
  ASSERT_EQ(chown(Pfad().c_str(), nutzer.Uid, nutzer.Gid), 0);
  // The program as installed: in a folder that the user may not write.
  fs::path installiert = fs::path(ProgrammDatei()).parent_path();
  ASSERT_EQ(chown(installiert.c_str(), 0, 0), 0);
  fs::permissions(installiert, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                   fs::perms::group_read | fs::perms::others_read);
  auto alsNutzer = [&](std::vector<std::string> argumente) {
    TStart start;
    start.Befehl = {"setpriv", "--reuid=" + std::to_string(nutzer.Uid), "--regid=" + std::to_string(nutzer.Gid),
                    "--clear-groups", ProgrammDatei().string()};
    start.Befehl.insert(start.Befehl.end(), argumente.begin(), argumente.end());
    start.Ordner = Pfad();
    start.Umgebung = FUmgebung;
    return StarteProzess(start);
  };

  // No list yet: where it belongs.
  TLauf lauf = alsNutzer({"m/*.txt"});
  EXPECT_EQ(lauf.ExitCode, 1) << lauf.Fehler;
  EXPECT_NE(lauf.Ausgabe.find("Die Listendatei \"" + WinPfad("heim\\.config\\umbenenner\\umbenenner.dat") +
                              "\" existiert nicht!\n"
                              "Die Listendatei gehört in den Ordner ~/.config/umbenenner (oder /L:Listendatei "
                              "angeben).\n"),
            std::string::npos)
      << lauf.Ausgabe;
  // The help names the folders in use.
  lauf = alsNutzer({"-h"});
  EXPECT_EQ(lauf.ExitCode, 0);
  EXPECT_NE(lauf.Ausgabe.find("               im Ordner \"~/.local/state/umbenenner\" angelegt.\n"), std::string::npos)
      << lauf.Ausgabe;
  EXPECT_NE(lauf.Ausgabe.find("               Ordner \"~/.config/umbenenner\" geladen.\n"), std::string::npos);

  // The user's list, the log in a folder of the user's made on first use.
  SchreibeDatei("heim/.config/umbenenner/umbenenner.dat", "S _x\r\nE _y\r\n");
  ASSERT_EQ(chown(Pfad("heim/.config").c_str(), nutzer.Uid, nutzer.Gid), 0);
  lauf = alsNutzer({"m/*.txt"});
  EXPECT_EQ(lauf.ExitCode, 0) << lauf.Ausgabe << lauf.Fehler;
  EXPECT_TRUE(Existiert("m/a_y.txt"));
  struct stat st {};
  for (const char* ordner : {"heim/.local", "heim/.local/state", "heim/.local/state/umbenenner"}) {
    SCOPED_TRACE(ordner);
    ASSERT_EQ(stat(Pfad(ordner).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, nutzer.Uid);
  }
  EXPECT_EQ(LiesLogZeilen(LiesDatei("heim/.local/state/umbenenner/umbenenner.log")).size(), 2u);
  EXPECT_FALSE(fs::exists(installiert / "umbenenner.log")) << "nothing is written beside the program";

  // /R finds the log of the run before.
  lauf = alsNutzer({"/R"});
  EXPECT_EQ(lauf.ExitCode, 0) << lauf.Ausgabe;
  EXPECT_TRUE(Existiert("m/a_x.txt"));
  EXPECT_TRUE(Existiert("m/b_x.txt"));

  // XDG_STATE_HOME, when absolute, holds the log instead.
  FUmgebung.push_back({"XDG_STATE_HOME", Pfad("zustand").string()});
  lauf = alsNutzer({"m/*.txt"});
  EXPECT_EQ(lauf.ExitCode, 0) << lauf.Ausgabe;
  EXPECT_TRUE(Existiert("zustand/umbenenner/umbenenner.log"));
}

TEST_P(HeimNativE2e, AListBesideTheProgramKeepsBothFilesThere) {
  NutzerListe();
  Liste();
  SchreibeDatei("m/a_x.txt");
  TLauf lauf = Starte({"m/*.txt"});
  EXPECT_EQ(lauf.ExitCode, 0);
  EXPECT_NE(lauf.Ausgabe.find("Listendatei: \"" + WinPfad("bin\\umbenenner.dat") + "\"\n"), std::string::npos);
  EXPECT_TRUE(Existiert("bin/umbenenner.log"));
  EXPECT_FALSE(Existiert("heim/.local"));
  lauf = Starte({"/H"});
  EXPECT_NE(lauf.Ausgabe.find("               im Programmordner angelegt.\n"), std::string::npos);
}

TEST_P(HeimNativE2e, OutputEndsItsLinesWithLf) {
  NutzerListe();
  SchreibeDatei("m/a_x.txt");
  TLauf lauf = Starte({"m/*.txt"});
  EXPECT_EQ(lauf.ExitCode, 0);
  EXPECT_EQ(lauf.Ausgabe.find('\r'), std::string::npos) << Sichtbar(lauf.Ausgabe);
  EXPECT_NE(lauf.Ausgabe.find("\nUmbenannte Dateien: 1  |  Umbenannte Ordner: 0\n"), std::string::npos);
  // The log keeps CR LF, so that either program can undo it.
  std::string log = LiesDatei("heim/.local/state/umbenenner/umbenenner.log");
  EXPECT_NE(log.find(std::string("\r\0\n\0", 4)), std::string::npos);
}

// An undo whose last line waits for a key for longer than a second: the
// status line shows after the key and is gone again before the summary. The
// same undo redirected writes not a byte of it, and what the terminal shows
// in the end is the same.
TEST_P(HeimNativE2e, TheStatusLineShowsOnATerminalAndNeverWhenRedirected) {
  Liste();
  for (int i = 0; i < 300; ++i) SchreibeDatei("m/f" + std::to_string(i) + "_x.txt");
  auto vorbereiten = [&] {
    ASSERT_EQ(Starte({"m\\*.txt"}).ExitCode, 0);
    std::vector<std::u16string> zeilen = LiesLogZeilen(LiesDatei("bin/umbenenner.log"));
    ASSERT_EQ(zeilen.size(), 300u);
    // The old name of the last rename is taken: its line fails.
    std::string letzte = U16ToUtf8(zeilen.back());
    std::ofstream(NativVon(letzte.substr(0, letzte.find('\t'))));
  };
  vorbereiten();
  TLauf terminal = StarteMitTerminal({"/R"}, 25, 250, {{"(Taste)...", 1300, "x"}});
  EXPECT_EQ(terminal.ExitCode, 1);
  EXPECT_NE(terminal.Ausgabe.find(" angesehen, "), std::string::npos) << "no status line";
  // The line that failed first is counted.
  EXPECT_NE(terminal.Ausgabe.find(" rückumbenannt, 1 misslungen"), std::string::npos);

  fs::remove_all(Pfad("m"));
  for (int i = 0; i < 300; ++i) SchreibeDatei("m/f" + std::to_string(i) + "_x.txt");
  vorbereiten();
  TLauf umgeleitet = Starte({"/R"});
  EXPECT_EQ(umgeleitet.ExitCode, 1);
  EXPECT_EQ(umgeleitet.Ausgabe.find('\b'), std::string::npos);
  EXPECT_EQ(umgeleitet.Ausgabe.find("angesehen"), std::string::npos);
  EXPECT_NE(umgeleitet.Ausgabe.find("Rückumbenannte Dateien: 299  |"), std::string::npos);
  EXPECT_EQ(Bildschirm(terminal.Ausgabe), Bildschirm(umgeleitet.Ausgabe));
}

TEST_P(HeimNativE2e, EscAloneExitsWithThree) {
  Liste();
  for (int o = 0; o < 40; ++o)
    for (int i = 0; i < 500; ++i) SchreibeDatei("m/o" + std::to_string(o) + "/f" + std::to_string(i) + "_x.txt");
  TLauf lauf = StarteMitTerminal({"m\\*", "/V"}, 25, 120, {{"Umbenennung l", 0, "\x1b"}});
  ASSERT_NE(lauf.Ausgabe.find("Es wurde durch den Benutzer abgebrochen!"), std::string::npos)
      << "the run ended before the Esc came";
  EXPECT_EQ(lauf.ExitCode, 3);
}
}  // namespace

XO_E2E_VARIANTEN(HeimE2e);
XO_E2E_VARIANTEN(HeimNativE2e);
