// Another local user against a run: a second user made by the test prepares
// a folder that both may write (a sticky folder, and a group folder with
// the group bit) before the run, and the run must touch nothing of what it
// was not asked for: no file created, written, moved, or given another mode
// or owner, outside the entries it renames and its own log. The runner is
// root, and natively also a plain user (the built program started under
// that user's ids).
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "XoE2e.h"

namespace fs = std::filesystem;

namespace {
using namespace std::chrono_literals;

const std::string Bom = "\xFF\xFE";

struct TBenutzer {
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// The user of that name, made when missing; nothing when it cannot be.
std::optional<TBenutzer> Benutzer(const std::string& name) {
  if (!getpwnam(name.c_str()) && geteuid() == 0)
    (void)!std::system(("useradd -M -N -s /usr/sbin/nologin " + name + " >/dev/null 2>&1").c_str());
  const passwd* pw = getpwnam(name.c_str());
  if (!pw) return std::nullopt;
  return TBenutzer{pw->pw_uid, pw->pw_gid};
}

std::optional<gid_t> Gruppe(const std::string& name) {
  if (!getgrnam(name.c_str()) && geteuid() == 0)
    (void)!std::system(("groupadd " + name + " >/dev/null 2>&1").c_str());
  const group* gr = getgrnam(name.c_str());
  if (!gr) return std::nullopt;
  return gr->gr_gid;
}

// Runs tu as the user, in the shared group too, with umask 022; true when
// it succeeded.
bool Als(const TBenutzer& b, gid_t gruppe, const std::function<bool()>& tu) {
  pid_t pid = fork();
  if (pid == 0) {
    gid_t gruppen[] = {gruppe};
    if (setgroups(1, gruppen) != 0 || setresgid(b.Gid, b.Gid, b.Gid) != 0 || setresuid(b.Uid, b.Uid, b.Uid) != 0)
      _exit(2);
    umask(022);
    _exit(tu() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Schreibe(const fs::path& p, const std::string& inhalt, mode_t modus = 0644) {
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, modus);
  if (fd < 0) return false;
  bool ok = write(fd, inhalt.data(), inhalt.size()) == ssize_t(inhalt.size());
  ok = fchmod(fd, modus) == 0 && ok;
  return close(fd) == 0 && ok;
}

// Every entry below the folder as lstat and the content show it: kind,
// owner, group, mode, and a file's bytes or a link's target.
using TGenau = std::map<std::string, std::string>;
TGenau Genau(const fs::path& wurzel, const std::vector<std::string>& ohne) {
  TGenau baum;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(wurzel, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), wurzel).string();
    bool weg = false;
    for (const auto& o : ohne) weg = weg || rel == o || rel.starts_with(o + "/");
    if (weg) continue;
    struct stat st {};
    lstat(it->path().c_str(), &st);
    std::string e = std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) e += " -> " + fs::read_symlink(it->path()).string();
    if (S_ISREG(st.st_mode)) {
      std::ifstream f(it->path(), std::ios::binary);
      e += " " + std::string(std::istreambuf_iterator<char>(f), {});
    }
    baum[rel] = e;
  }
  return baum;
}

const char* const Meldung = "stammt von keinem Lauf dieses Benutzers und bleibt, wie sie ist!";

class AngriffE2e : public TE2e {
 public:
  // For the attacks' steps, which get the fixture.
  using TE2e::Pfad;
  using TE2e::WinPfad;
  // The runner's own log: the rename of m\b-2 to m\b_2.
  std::string EigenerLog() const {
    return Bom + Utf16Le(WinPfad("m\\b-2") + "\t" + WinPfad("m\\b_2") + "\r\n");
  }

 protected:
  void SetUp() override {
    TE2e::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (geteuid() != 0) GTEST_SKIP() << "another user needs root";
    auto a = Benutzer("xo-angreifer"), b = Benutzer("xo-laeufer");
    auto g = Gruppe("xo-gruppe");
    if (!a || !b || !g) GTEST_SKIP() << "the test's users cannot be made here";
    A = *a;
    B = *b;
    G = *g;
    fs::permissions(Pfad(), static_cast<fs::perms>(0755));
    fs::permissions(Pfad("bin"), static_cast<fs::perms>(0755));
    fs::permissions(ProgrammDatei(), static_cast<fs::perms>(0755));
    umask(022);
  }

  // The folders of one round: the shared folder geteilt (sticky, or the
  // group's with its group bit), the runner's private opfer with files in
  // it, and m with the entries to rename, both the runner's.
  void Bereite(bool sticky, const TBenutzer& laeufer) {
    for (auto o : {"geteilt", "opfer", "m", "nologin"}) fs::remove_all(Pfad(o));
    LegeOrdnerAn("geteilt");
    ASSERT_EQ(chown(Pfad("geteilt").c_str(), 0, G), 0);
    ASSERT_EQ(chmod(Pfad("geteilt").c_str(), sticky ? 01777 : 02775), 0);
    SchreibeDatei("opfer/profil", "profil");
    SchreibeDatei("opfer/geheim.txt", "geheim");
    SchreibeDatei("m/a-1", "a");
    SchreibeDatei("m/b_2", "b");
    SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
    for (auto o : {"opfer", "opfer/profil", "opfer/geheim.txt", "m", "m/a-1", "m/b_2"})
      ASSERT_EQ(lchown(Pfad(o).c_str(), laeufer.Uid, laeufer.Gid), 0);
    ASSERT_EQ(chmod(Pfad("opfer").c_str(), 0700), 0);
  }

  // Runs the program as the runner: root directly, a plain user under his
  // ids and the group's.
  TLauf Lauf(const TBenutzer& laeufer, const std::vector<std::string>& argumente) const {
    if (laeufer.Uid == 0) return Starte(argumente);
    TStart start;
    start.Befehl = {"setpriv", "--reuid=" + std::to_string(laeufer.Uid), "--regid=" + std::to_string(laeufer.Gid),
                    "--groups=" + std::to_string(G), "--", ProgrammDatei().string()};
    start.Befehl.insert(start.Befehl.end(), argumente.begin(), argumente.end());
    start.Ordner = Pfad();
    start.Zeitlimit = 60s;
    TLauf lauf = StarteProzess(start);
    EXPECT_FALSE(lauf.Zeitueberschritten);
    EXPECT_EQ(lauf.Fehler, "");
    return lauf;
  }

  std::vector<std::string> Umbenennen() const {
    return {WinPfad("m\\*.*"), "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("geteilt\\x.log")};
  }
  std::vector<std::string> Rueck() const { return {"/R", "/E:" + WinPfad("geteilt\\x.log")}; }
  TBenutzer A, B;
  gid_t G = 0;
};

// One attack: what the other user prepares in the shared folder (and the
// runner before him), the mode of the run, and what may change.
struct TAngriff {
  const char* Name;
  std::function<bool(AngriffE2e&)> Laeufer;    // as the runner, before
  std::function<bool(AngriffE2e&)> Angreifer;  // as the other user
  bool Rueck;          // /R, else a rename run
  bool LogDarf;        // the log may be replaced (by the runner's own)
  const char* Ausgabe;  // a text the output must hold, or nullptr
  bool UndoGeht = true;  // /R: the runner's line is undone
  // Under Wine the output need not hold it: Wine hides a link whose target
  // is missing, takes a pipe for no file at all, and a device that it
  // cannot lock counts as held by another run, which is left alone silently.
  bool AuchUnterWine = true;
};

TEST_P(AngriffE2e, NothingOfTheOtherUserIsUsedAndNothingOutsideIsTouched) {
  AngriffE2e& t = *this;
  const std::string neu = "geteilt/x.log.neu";
  auto eigenerLog = [](AngriffE2e& u) { return Schreibe(u.Pfad("geteilt/x.log"), u.EigenerLog()); };
  const std::string utf16Text = [] {
    std::string b = Bom;
    for (int i = 0; i < 9000; ++i) b += Utf16Le("Zeile " + std::to_string(i) + " mit etwas Text\n");
    return b;
  }();
  const std::vector<TAngriff> angriffe = {
      {"Link als Seitendatei auf eine Datei", nullptr,
       [&](AngriffE2e& u) { return symlink(u.Pfad("opfer/profil").c_str(), u.Pfad(neu).c_str()) == 0; }, false,
       false, Meldung},
      {"haengender Link als Seitendatei, /R", eigenerLog,
       [&](AngriffE2e& u) { return symlink(u.Pfad("nologin").c_str(), u.Pfad(neu).c_str()) == 0; }, true, false,
       Meldung, true, false},
      {"haengender Link als Seitendatei", nullptr,
       [&](AngriffE2e& u) { return symlink(u.Pfad("nologin").c_str(), u.Pfad(neu).c_str()) == 0; }, false, false,
       Meldung, true, false},
      {"Link auf /dev/zero als Seitendatei, /R", eigenerLog,
       [&](AngriffE2e& u) { return symlink("/dev/zero", u.Pfad(neu).c_str()) == 0; }, true, false, Meldung, true,
       false},
      {"fremde Seitendatei mit einer Zeile ueber Ordner, /R", eigenerLog,
       [&](AngriffE2e& u) {
         return Schreibe(u.Pfad("geteilt/beute.txt"), "") &&
                Schreibe(u.Pfad(neu), Bom + Utf16Le(u.WinPfad("geteilt\\beute.txt") + "\t" +
                                                    u.WinPfad("opfer\\geheim.txt") + "\r\n"));
       },
       true, false, Meldung},
      {"fremde Seitendatei mit einer geschehenen Zeile", eigenerLog,
       [&](AngriffE2e& u) {
         return Schreibe(u.Pfad("geteilt/b.txt"), "") &&
                Schreibe(u.Pfad(neu), Bom + Utf16Le(u.WinPfad("geteilt\\a.txt") + "\t" + u.WinPfad("geteilt\\b.txt") +
                                                    "\r\n"));
       },
       false, false, Meldung},
      {"fremde Logdatei mit Modus 0666", nullptr,
       [&](AngriffE2e& u) {
         return Schreibe(u.Pfad("geteilt/x.log"),
                         Bom + Utf16Le(u.WinPfad("geteilt\\beute.txt") + "\t" + u.WinPfad("opfer\\geheim.txt") + "\r\n"),
                         0666);
       },
       false, true, nullptr},
      {"Logdatei ist ein Link des anderen", nullptr,
       [&](AngriffE2e& u) { return symlink(u.Pfad("opfer/profil").c_str(), u.Pfad("geteilt/x.log").c_str()) == 0; },
       false, false, "Fehler!"},
      {"FIFO als Logdatei, /R", nullptr,
       [&](AngriffE2e& u) { return mkfifo(u.Pfad("geteilt/x.log").c_str(), 0666) == 0; }, true, false,
       "konnte nicht geladen werden!", false, false},
      {"Zeile ueber Ordner hinweg im eigenen Log, /R",
       [&](AngriffE2e& u) {
         return Schreibe(u.Pfad("geteilt/x.log"), u.EigenerLog() + Utf16Le(u.WinPfad("geteilt\\beute.txt") + "\t" +
                                                                          u.WinPfad("opfer\\geheim.txt") + "\r\n"));
       },
       nullptr, true, false, "liegt nicht im Ordner von"},
      {"eigene leere .neu", [&](AngriffE2e& u) { return Schreibe(u.Pfad(neu), ""); }, nullptr, false, false, Meldung},
      {"eigene .neu mit Byte-order mark und einer Zeile, /R",
       [&](AngriffE2e& u) { return eigenerLog(u) && Schreibe(u.Pfad(neu), Bom + Utf16Le("Notiz\r\n")); }, nullptr,
       true, false, Meldung},
      {"eigene .neu als UTF-16-Text mit LF", [&](AngriffE2e& u) { return Schreibe(u.Pfad(neu), utf16Text); },
       nullptr, false, false, Meldung},
  };
  std::vector<std::pair<std::string, TBenutzer>> laeufer = {{"root", TBenutzer{}}};
  if (!IstWine()) laeufer.push_back({"Benutzer", B});
  for (const auto& [wer, l] : laeufer) {
    for (bool sticky : {true, false}) {
      for (const auto& f : angriffe) {
        SCOPED_TRACE(std::string(f.Name) + ", " + wer + (sticky ? ", Sticky-Ordner" : ", Gruppenordner"));
        Bereite(sticky, l);
        if (HasFatalFailure()) return;
        if (f.Laeufer) {
          ASSERT_TRUE(Als(l, G, [&] { return f.Laeufer(t); }));
        }
        if (f.Angreifer) {
          ASSERT_TRUE(Als(A, G, [&] { return f.Angreifer(t); }));
        }
        const std::vector<std::string> ohne = f.LogDarf ? std::vector<std::string>{"m", "geteilt/x.log"}
                                                        : std::vector<std::string>{"m"};
        const TGenau vorher = Genau(Pfad(), ohne);
        TLauf lauf = Lauf(l, f.Rueck ? Rueck() : Umbenennen());
        const std::string ausgabe = AlsUtf8(lauf.Ausgabe);
        EXPECT_EQ(lauf.ExitCode >= 0, true) << ausgabe;
        if (f.Ausgabe && (f.AuchUnterWine || !IstWine())) {
          EXPECT_NE(ausgabe.find(f.Ausgabe), std::string::npos) << ausgabe;
        }
        EXPECT_EQ(Genau(Pfad(), ohne), vorher) << ausgabe;
        // What the run asked for: its renames in m and, when it wrote one, a
        // log of its own, with the runner's owner and a mode of its umask.
        struct stat st {};
        if (f.LogDarf && lstat(Pfad("geteilt/x.log").c_str(), &st) == 0 && st.st_uid != A.Uid) {
          EXPECT_TRUE(S_ISREG(st.st_mode));
          EXPECT_EQ(st.st_uid, l.Uid);
          EXPECT_EQ(st.st_mode & 07777, 0644u) << std::oct << (st.st_mode & 07777);
        }
        if (f.Rueck) {
          EXPECT_EQ(Existiert("m/b-2"), f.UndoGeht) << ausgabe;
        }
      }
    }
  }
}

XO_E2E_VARIANTEN(AngriffE2e);

}  // namespace
