// Round trips on random trees: a rename run with /V, then /R, must give back
// the tree exactly (names, contents, permissions, DOS attributes), also when
// the rename run is killed at a random moment.
//
// The suite runs a few fixed seeds. More by hand, for example:
//   XO_RUNDLAUF_SEEDS=1000-1999 build/umbenenner_e2e --gtest_filter='*Rundlauf*'
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "../XoTestHilfen.h"
#include "XoE2e.h"
#include "XoZufallsBaum.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The seeds from XO_RUNDLAUF_SEEDS ("von-bis"), or the suite's own.
std::vector<uint32_t> Seeds(std::vector<uint32_t> eigene) {
  const char* text = std::getenv("XO_RUNDLAUF_SEEDS");
  if (!text) return eigene;
  std::string s = text;
  size_t strich = s.find('-');
  uint32_t von = static_cast<uint32_t>(std::stoul(s.substr(0, strich)));
  uint32_t bis = strich == std::string::npos ? von : static_cast<uint32_t>(std::stoul(s.substr(strich + 1)));
  std::vector<uint32_t> seeds;
  for (uint32_t i = von; i <= bis; ++i) seeds.push_back(i);
  return seeds;
}

template <typename T>
const T& Eines(std::mt19937& z, const std::vector<T>& v) {
  return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(z)];
}

void SchreibeBytes(const fs::path& pfad, const std::string& bytes) {
  std::ofstream f(pfad, std::ios::binary);
  f << bytes;
}

class RundlaufE2e : public TE2e {
 protected:
  // An entry reported as not renamed (under Wine: a link, a name it cannot
  // show) makes the run a failure; else it did what it was asked.
  int ExitCodeNach(const TLauf& lauf) const {
    return AlsUtf8(lauf.Ausgabe).find("konnte nicht") != std::string::npos ? 1 : 0;
  }
  struct TRunde {
    TBaumBild Vorher;
    std::vector<std::string> Argumente;
    std::string Liste;  // for failure messages
  };

  TBaumBild Bild() const { return BaumBild(Pfad("baum"), !IstWine()); }

  // A random tree in baum/ and a random list file; the arguments of the
  // rename run.
  TRunde Vorbereiten(uint32_t seed, int eintraege, bool allesUmbenennen, int links = 0) {
    std::error_code ec;
    fs::remove_all(Pfad("baum"), ec);
    fs::remove(Pfad("r.log"), ec);
    LegeOrdnerAn("baum");
    std::mt19937 zufall(seed);
    TZufallsOptionen optionen;
    optionen.GrossKleinPaare = !IstWine();
    optionen.WindowsNamen = IstWine();
    optionen.Eintraege = eintraege;
    optionen.Links = links;
    auto namen = BaueZufallsBaum(zufall, Pfad("baum"), optionen);
    TZufallsListe liste = BaueZufallsListe(zufall, namen);
    if (allesUmbenennen) {
      // The anchor alone frames every name, so every entry is renamed.
      liste.Zeilen.insert(liste.Zeilen.begin(), {"S \"", "E #"});
      liste = TZufallsListe{liste.Zeilen, {}, "UTF-8"};
      liste.Bytes = "\xEF\xBB\xBF";
      for (auto& z : liste.Zeilen) liste.Bytes += z + "\r\n";
    }
    SchreibeBytes(Pfad("liste.dat"), liste.Bytes);

    TRunde runde;
    runde.Vorher = Bild();
    std::string muster = allesUmbenennen ? "*.*" : Eines<std::string>(zufall, {"*.*", "*.*", "*", "*a*", "[!.]*", "*.mp3"});
    runde.Argumente = {WinPfad("baum\\" + muster), "/V", "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("r.log")};
    if (!allesUmbenennen) {
      std::string bereich = Eines<std::string>(zufall, {"", "", "/D", "/O"});
      if (!bereich.empty()) runde.Argumente.push_back(bereich);
      if (std::bernoulli_distribution(0.2)(zufall)) runde.Argumente.push_back("/G");
    }
    runde.Liste = "Liste (" + liste.Art + "):\n";
    for (auto& z : liste.Zeilen) runde.Liste += "  [" + z + "]\n";
    for (auto& a : runde.Argumente) runde.Liste += " " + a;
    return runde;
  }

  void Zurueck(const TRunde& runde, const std::string& wozu) {
    if (!Existiert("r.log")) {
      EXPECT_EQ(BaumUnterschiede(runde.Vorher, Bild()), "") << wozu << ": nothing logged";
      return;
    }
    TLauf undo = Starte({"/R", "/E:" + WinPfad("r.log")});
    EXPECT_EQ(undo.ExitCode, 0);
    std::string unterschiede = BaumUnterschiede(runde.Vorher, Bild());
    EXPECT_EQ(unterschiede, "") << wozu << "\n" << AlsUtf8(undo.Ausgabe);
  }

  // The native program's command line with these arguments.
  std::vector<std::string> Befehl(const std::vector<std::string>& argumente) {
    std::vector<std::string> befehl = {ProgrammDatei().string()};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    return befehl;
  }

  // argv for posix_spawn, pointing into befehl.
  static std::vector<char*> Argv(std::vector<std::string>& befehl) {
    std::vector<char*> argv;
    for (auto& a : befehl) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  }

  // Starts the native program and sends it the signal after the delay.
  TLauf StarteUndToete(const std::vector<std::string>& argumente, std::chrono::microseconds verzoegerung,
                       int signal) {
    std::vector<std::string> befehl = Befehl(argumente);
    std::vector<char*> argv = Argv(befehl);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    std::string ausgabe = Pfad("ausgabe.txt").string();
    posix_spawn_file_actions_addopen(&aktionen, 1, ausgabe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&aktionen, 1, 2);
    pid_t pid = 0;
    int fehler = posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    TLauf lauf;
    if (fehler != 0) {
      ADD_FAILURE() << "posix_spawn: " << fehler;
      return lauf;
    }
    std::this_thread::sleep_for(verzoegerung);
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) lauf.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) lauf.Signal = WTERMSIG(status);
    lauf.Ausgabe = LiesDatei("ausgabe.txt");
    return lauf;
  }
};

TEST_P(RundlaufE2e, RandomTreeAndListComeBackWithUndo) {
  int umbenannt = 0;
  auto seeds = Seeds(IstWine() ? std::vector<uint32_t>{1, 2, 3, 4} : std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8});
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("Seed " + std::to_string(seed));
    TRunde runde = Vorbereiten(seed, 60, false);
    SCOPED_TRACE(runde.Liste);
    TLauf lauf = Starte(runde.Argumente);
    EXPECT_EQ(lauf.ExitCode, ExitCodeNach(lauf));
    if (Bild() != runde.Vorher) ++umbenannt;
    Zurueck(runde, AlsUtf8(lauf.Ausgabe));
    if (HasFailure()) break;
  }
  // Random lists must rename something, or the test says little.
  EXPECT_GE(umbenannt, 1);
  std::cout << "Rundlauf: " << seeds.size() << " seeds, " << umbenannt << " with renames\n";
}

// Random trees with links among their entries (back into the tree, out of
// it, to files, to nothing): the walk ends, renames no entry twice (no log
// line starts where an earlier one ended), and /R gives back the tree.
TEST_P(RundlaufE2e, RandomTreeWithLinksComesBackWithUndo) {
  auto seeds = Seeds(IstWine() ? std::vector<uint32_t>{31, 32} : std::vector<uint32_t>{31, 32, 33, 34, 35, 36});
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("Seed " + std::to_string(seed));
    TRunde runde = Vorbereiten(seed, 60, seed % 2 == 0, 8);
    SCOPED_TRACE(runde.Liste);
    TLauf lauf = Starte(runde.Argumente);
    EXPECT_EQ(lauf.ExitCode, ExitCodeNach(lauf));
    std::set<std::string> neuePfade;
    if (Existiert("r.log")) {
      std::u16string text;
      std::string bytes = LiesDatei("r.log");
      for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
      for (size_t p = 0, e; (e = text.find(u"\r\n", p)) != std::u16string::npos; p = e + 2) {
        std::u16string zeile = text.substr(p, e - p);
        size_t tab = zeile.find(u'\t');
        EXPECT_FALSE(neuePfade.count(Utf16ZuUtf8(zeile.substr(0, tab)))) << "renamed twice: " << Utf16ZuUtf8(zeile);
        neuePfade.insert(Utf16ZuUtf8(zeile.substr(tab + 1)));
      }
    }
    Zurueck(runde, AlsUtf8(lauf.Ausgabe));
    if (HasFailure()) break;
  }
}

// The same tree is renamed and undone once whole, which gives the time a
// run takes; then a run is killed at a random moment within that time.
TEST_P(RundlaufE2e, AbortedRunComesBackWithUndo) {
  if (IstWine()) GTEST_SKIP() << "signals are sent to the native program only";
  int mitten = 0;
  auto seeds = Seeds({11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("Seed " + std::to_string(seed));
    TRunde runde = Vorbereiten(seed, 1200, true);
    SCOPED_TRACE(runde.Liste);
    auto start = std::chrono::steady_clock::now();
    TLauf ganz = Starte(runde.Argumente);
    auto dauer = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    Zurueck(runde, AlsUtf8(ganz.Ausgabe));
    if (HasFailure()) break;
    fs::remove(Pfad("r.log"));
    fs::remove(Pfad("r.log.neu"));

    std::mt19937 zufall(seed);
    auto verzoegerung = std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, dauer.count())(zufall));
    int signal = seed % 2 ? SIGKILL : SIGINT;
    TLauf lauf = StarteUndToete(runde.Argumente, verzoegerung, signal);
    TBaumBild danach = Bild();
    mitten += danach != runde.Vorher && lauf.ExitCode != 0;
    TLauf undo;
    if (Existiert("r.log") || Existiert("r.log.neu")) undo = Starte({"/R", "/E:" + WinPfad("r.log")});
    // Names, contents and every mode bit: natively a move changes no mode.
    TBaumBild nachher = Bild();
    EXPECT_EQ(BaumUnterschiede(runde.Vorher, nachher), "")
        << "signal " << signal << " after " << verzoegerung.count() << " of " << dauer.count() << " us\n"
        << AlsUtf8(undo.Ausgabe);
    if (HasFailure()) break;
  }
  std::cout << "Abbruch: " << seeds.size() << " seeds, " << mitten << " killed in the middle of the walk\n";
}

// Links under /V: one back to its own folder and one to a folder outside
// the tree. Neither is entered. The program renames a link itself and never
// its target; under Wine, which would move the target instead, the link is
// refused with the rename step's message. The undo brings back every name,
// and the folder outside stays as it is.
TEST_P(RundlaufE2e, LinksWithV) {
  SchreibeDatei("baum/a-1.txt", "eins");
  SchreibeDatei("draussen-z/b-2.txt", "zwei");
  fs::create_directory_symlink(Pfad("baum"), Pfad("baum/zu-rueck"));
  fs::create_directory_symlink(Pfad("draussen-z"), Pfad("baum/hin-aus"));
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  TBaumBild vorher = BaumBild(Pfad(), !IstWine());
  TLauf lauf = Starte({WinPfad("baum\\*.*"), "/V", "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("r.log")});
  std::string ausgabe = AlsUtf8(lauf.Ausgabe);
  EXPECT_EQ(lauf.ExitCode, ExitCodeNach(lauf));
  EXPECT_TRUE(Existiert("draussen-z/b-2.txt")) << ausgabe;  // not entered through the link
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Pfad(IstWine() ? "baum/hin-aus" : "baum/hin_aus")))) << ausgabe;
  EXPECT_NE(ausgabe.find(IstWine() ? "Umbenannte Dateien: 1  |  Umbenannte Ordner: 0"
                                   : "Umbenannte Dateien: 1  |  Umbenannte Ordner: 2"),
            std::string::npos)
      << ausgabe;
  TLauf undo = Starte({"/R", "/E:" + WinPfad("r.log")});
  vorher.erase("r.log");
  TBaumBild nachher = BaumBild(Pfad(), !IstWine());
  for (auto it = nachher.begin(); it != nachher.end();)
    it = it->first == "r.log" || it->first.starts_with("bin") ? nachher.erase(it) : std::next(it);
  for (auto it = vorher.begin(); it != vorher.end();) it = it->first.starts_with("bin") ? vorher.erase(it) : std::next(it);
  EXPECT_EQ(BaumUnterschiede(vorher, nachher), "") << AlsUtf8(undo.Ausgabe);
}

// Standard output a pipe whose reader goes away: before the program starts,
// or once the walk has begun. The program ends by itself (no SIGPIPE), and whatever it renamed is on record for /R.
TEST_P(RundlaufE2e, ReaderOfTheOutputGoesAway) {
  if (IstWine()) GTEST_SKIP() << "the pipe is handed to the native program only";
  for (std::string bisText : {"", "Umbenennung"}) {
    SCOPED_TRACE("Leser geht nach \"" + bisText + "\"");
    TRunde runde = Vorbereiten(21, 300, true);
    int rohr[2];
    ASSERT_EQ(pipe(rohr), 0);
    std::vector<std::string> befehl = Befehl(runde.Argumente);
    std::vector<char*> argv = Argv(befehl);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], 1);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    if (bisText.empty()) close(rohr[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&aktionen);
    close(rohr[1]);
    if (!bisText.empty()) {
      std::string gelesen;
      char puffer[256];
      ssize_t n;
      while (gelesen.find(bisText) == std::string::npos && (n = read(rohr[0], puffer, sizeof puffer)) > 0)
        gelesen.append(puffer, static_cast<size_t>(n));
      close(rohr[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Output that cannot be written is a failure; what follows the progress
    // text may all fit the pipe before its reader goes.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 1 || (code == 0 && !bisText.empty())) << "status " << status;
    // Without a reader the banner fails and nothing is renamed; with one
    // that reads the progress text the walk runs.
    EXPECT_EQ(Bild() == runde.Vorher, bisText.empty());
    Zurueck(runde, "");
  }
}

// A log of several chunks (10,000 renames with long names, about 5 MiB),
// the run killed right after the log took its next chunk and at moments
// in between: every rename done has its whole line, no line is torn, after
// the last line come zero bytes alone, and /R brings the tree back.
TEST_P(RundlaufE2e, KilledRunsOnALogOfSeveralChunks) {
  if (IstWine()) GTEST_SKIP() << "signals are sent to the native program only";
  constexpr int Anzahl = 10000;
  constexpr off_t Stueck = off_t(1) << 20;
  const std::string lang(120, 'n');
  LegeOrdnerAn("baum");
  for (int i = 0; i < Anzahl; ++i) std::ofstream(Pfad("baum/" + lang + "-" + std::to_string(i)));
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  const TBaumBild vorher = Bild();
  const std::vector<std::string> argumente = {WinPfad("baum\\*.*"), "/L:" + WinPfad("liste.dat"),
                                              "/E:" + WinPfad("r.log")};
  auto start = std::chrono::steady_clock::now();
  TLauf ganz = Starte(argumente);
  auto dauer = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(ganz.ExitCode, 0) << AlsUtf8(ganz.Ausgabe);
  const std::string log = LiesDatei("r.log");
  EXPECT_EQ(LiesLogZeilen(log).size(), size_t(Anzahl));  // exact, without zeros
  ASSERT_GT(log.size(), size_t(4 * Stueck));
  Starte({"/R", "/E:" + WinPfad("r.log")});
  ASSERT_EQ(BaumUnterschiede(vorher, Bild()), "");

  struct TAbbruch {
    off_t Groesse;    // killed once the log is that large, or else
    double Anteil;    // after that part of the whole run's time
  };
  const TAbbruch abbrueche[] = {{2 * Stueck, 0}, {3 * Stueck, 0}, {4 * Stueck, 0}, {0, 0.2}, {0, 0.45}, {0, 0.7}, {0, 0.9}};
  int mitten = 0;
  for (const TAbbruch& a : abbrueche) {
    SCOPED_TRACE(a.Groesse ? "bei " + std::to_string(a.Groesse) + " Bytes" : "nach " + std::to_string(a.Anteil));
    fs::remove(Pfad("r.log"));
    fs::remove(Pfad("r.log.neu"));
    std::vector<std::string> befehl = Befehl(argumente);
    std::vector<char*> argv = Argv(befehl);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&aktionen);
    const std::string logPfad = Pfad("r.log").string();
    const auto ende = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(a.Anteil * dauer.count()));
    int status = 0;
    for (struct stat st;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      const bool zeit = a.Groesse ? stat(logPfad.c_str(), &st) == 0 && st.st_size >= a.Groesse
                                  : std::chrono::steady_clock::now() >= ende;
      if (zeit) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
    }
    mitten += WIFSIGNALED(status);
    // The lines, whole; the renames done, each with its line; at most one
    // line ahead of its move.
    std::set<std::string> geloggt;
    size_t zeilen = 0;
    if (Existiert("r.log")) {
      const std::string bytes = LiesDatei("r.log");
      // Killed while mapped: whole chunks. A kill that lands after the run
      // cut its log to its length finds the lines alone.
      if (WIFSIGNALED(status)) {
        EXPECT_TRUE(bytes.size() % Stueck == 0 || bytes.ends_with(std::string("\r\0\n\0", 4))) << bytes.size();
      }
      for (const std::u16string& z : LiesLogZeilen(OhneNullSchluss(bytes))) {
        ++zeilen;
        geloggt.insert(Utf16ZuUtf8(z.substr(z.rfind(u'\\') + 1)));
      }
    }
    size_t umbenannt = 0;
    for (const auto& [name, art] : Bild()) {
      if (name.find('_') == std::string::npos) continue;
      ++umbenannt;
      EXPECT_TRUE(geloggt.count(name.substr(name.rfind('/') + 1))) << name << " renamed without its line";
      if (HasFailure()) break;
    }
    EXPECT_TRUE(zeilen == umbenannt || zeilen == umbenannt + 1) << zeilen << " lines, " << umbenannt << " renamed";
    TLauf undo;
    if (Existiert("r.log") || Existiert("r.log.neu")) undo = Starte({"/R", "/E:" + WinPfad("r.log")});
    EXPECT_EQ(BaumUnterschiede(vorher, Bild()), "") << AlsUtf8(undo.Ausgabe);
    if (HasFailure()) break;
  }
  EXPECT_GE(mitten, 4);
  std::cout << "Abbruch bei mehreren Stuecken: " << mitten << " of " << std::size(abbrueche) << " killed\n";
}

XO_E2E_VARIANTEN(RundlaufE2e);

}  // namespace
