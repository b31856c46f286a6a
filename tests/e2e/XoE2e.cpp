/*
 * Runs the program under test as a child process and turns what it writes and how it ends into a
 * TLauf. StarteProzess uses two pipes and StarteMitTerminal a pseudo-terminal; both end the
 * child's setup in FuehreAus and leave reading, time limit and reaping to Ernte. The fixture TE2e
 * builds on them: SetUp copies the program into a fresh temp folder, Starte runs that copy, and
 * TearDown removes the folder. Expected texts are held as UTF-8 with CR LF and pass through
 * Kodiere before they are compared with output bytes.
 */
#include "XoE2e.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/XoUnicode.h"

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

namespace {
// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
const char16_t Cp1252Hoch[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A variable that is unset and one that is set to nothing both give an empty string, so callers
// test with empty() alone.
std::string Umgebungswert(const char* name) {
  const char* wert = std::getenv(name);
  return wert ? wert : "";
}

// The pointers point into the strings of befehl, which must outlive the returned vector and stay
// unchanged until execvp has run. The const_cast is there because execvp takes char* const[].
std::vector<char*> ArgvVon(const std::vector<std::string>& befehl) {
  std::vector<char*> argv;
  for (const auto& a : befehl) argv.push_back(const_cast<char*>(a.c_str()));
  // execvp finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  return argv;
}

// In the child: working folder, environment, then the program. Never returns.
[[noreturn]] void FuehreAus(const TStart& start) {
  // The folder changes before execvp, so a relative program path with a slash in it is resolved
  // from start.Ordner. The 126 tells a bad folder apart from 127, a program that could not be
  // started.
  if (!start.Ordner.empty() && chdir(start.Ordner.c_str()) != 0) _exit(126);
  // The last argument 1 overwrites a value inherited from the test process. A PATH given here
  // already counts for the search that execvp makes.
  for (const auto& [name, wert] : start.Umgebung) setenv(name.c_str(), wert.c_str(), 1);
  auto argv = ArgvVon(start.Befehl);
  execvp(argv[0], argv.data());
  // Reached only when execvp failed. _exit instead of exit keeps the child from flushing stdio
  // buffers and running exit handlers that it inherited from the test process.
  _exit(127);
}

// Reads what is there; false at end of file or on an error.
bool LiesVerfuegbar(int fd, std::string& ziel) {
  // The descriptor must be non-blocking: the loop reads until read has nothing more to give, and
  // on a blocking descriptor that last read would hang while the child is silent.
  char puffer[65536];
  for (;;) {
    ssize_t n = read(fd, puffer, sizeof puffer);
    if (n > 0) {
      ziel.append(puffer, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means empty for now but still open, so the channel is kept. End of file (n is 0) and
    // other errors give false, and Ernte stops polling it.
    return n < 0 && errno == EAGAIN;
  }
}

// A child that a signal ended keeps ExitCode at -1, and one that exited keeps Signal at 0, so a
// test can tell the two apart.
void SetzeErgebnis(TLauf& lauf, int status) {
  if (WIFEXITED(status)) lauf.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) lauf.Signal = WTERMSIG(status);
}

// Waits for the child while reading its output channels; once it has ended,
// takes what is left in them (a helper process such as the wineserver may
// hold them open, so their end is not waited for).
void Ernte(pid_t pid, std::vector<std::pair<int, std::string*>> kanaele, Uhr::time_point ende, TLauf& lauf,
           const std::function<void()>& nachLesen = {}) {
  // The flags are read first and O_NONBLOCK is added to them, because F_SETFL replaces the whole
  // set.
  for (auto& k : kanaele) fcntl(k.first, F_SETFL, fcntl(k.first, F_GETFL) | O_NONBLOCK);
  std::vector<bool> offen(kanaele.size(), true);
  for (;;) {
    int status = 0;
    // waitpid comes before the reading. In the round that reports the end, the child's last output
    // is therefore already in the channel and gets read below.
    pid_t fertig = waitpid(pid, &status, WNOHANG);
    for (size_t i = 0; i < kanaele.size(); ++i)
      if (offen[i]) offen[i] = LiesVerfuegbar(kanaele[i].first, *kanaele[i].second);
    // Checked before the time limit, so a child that has already ended is not reported as timed
    // out.
    if (fertig == pid) {
      SetzeErgebnis(lauf, status);
      break;
    }
    if (Uhr::now() > ende) {
      lauf.Zeitueberschritten = true;
      // The negative pid kills the whole process group, so helpers such as the sleep started by a
      // shell go too. The child leads its own group through setpgid or forkpty. The second kill
      // covers the moment before that group exists.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      // Waiting without WNOHANG is fine after SIGKILL, and it reaps the child so that no zombie
      // stays behind.
      waitpid(pid, &status, 0);
      SetzeErgebnis(lauf, status);
      break;
    }
    // Called after the reading, so that it sees the newest output, and not called again once the
    // child has ended.
    if (nachLesen) nachLesen();
    std::vector<pollfd> fds;
    for (size_t i = 0; i < kanaele.size(); ++i)
      if (offen[i]) fds.push_back({kanaele[i].first, POLLIN, 0});
    // Wakes at once when output arrives, otherwise after 20 ms, so the child's end, the time limit
    // and nachLesen are checked at least that often. With no channel left open it is a plain 20 ms
    // sleep.
    poll(fds.data(), fds.size(), 20);
  }
  for (size_t i = 0; i < kanaele.size(); ++i) {
    if (offen[i]) LiesVerfuegbar(kanaele[i].first, *kanaele[i].second);
    // Ernte owns the descriptors it is given and closes them here; callers must not use or close
    // them afterwards.
    close(kanaele[i].first);
  }
}

std::string Ersetze(std::string text, char alt, char neu) {
  for (auto& c : text)
    if (c == alt) c = neu;
  return text;
}

// The path of the program under test: native, or the Windows program.
fs::path Vorlage(TVariante variante) {
  // The native path is fixed when the tests are built, the Windows path is looked up at run time.
  // SetUp treats an empty result as a reason to skip.
  if (variante == TVariante::Nativ) return XO_NATIVE_EXE;
  return Umgebungswert("XO_WIN_EXE");
}

// Lines of the output, each with its CR LF.
std::vector<std::string> Zeilen(const std::string& text, size_t anzahl, size_t& rest) {
  // The returned lines have lost their line ends. A last piece without LF is not returned; rest
  // then points at its first byte, so the caller can go on from there.
  std::vector<std::string> zeilen;
  size_t p = 0;
  // CR LF (Windows) or LF (natively).
  while (zeilen.size() < anzahl) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) break;
    // The bracket counts as 1 when a CR stands before the LF: for "ab\r\n" p is 0 and e is 3,
    // which gives length 2. The test e > p keeps an empty line from looking at a byte in front of
    // it.
    zeilen.push_back(text.substr(p, e - p - (e > p && text[e - 1] == '\r')));
    p = e + 1;
  }
  rest = p;
  return zeilen;
}
}  // namespace

std::string VariantenName(const ::testing::TestParamInfo<TVariante>& info) {
  return info.param == TVariante::Nativ ? "Nativ" : "Wine";
}

TLauf StarteProzess(const TStart& start) {
  TLauf lauf;
  int aus[2], fehler[2];
  // Standard output and standard error get a pipe each, so a test can check them apart.
  if (pipe(aus) != 0 || pipe(fehler) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return lauf;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // Makes the child the leader of a new process group, which Ernte needs to kill it together
    // with its own children.
    setpgid(0, 0);
    // Opened before FuehreAus changes the folder, so a relative Eingabe is resolved from the
    // test's folder and not from start.Ordner.
    int ein = open(start.Eingabe.c_str(), O_RDONLY);
    if (ein < 0) _exit(125);
    dup2(ein, 0);
    dup2(aus[1], 1);
    dup2(fehler[1], 2);
    close(ein);
    close(aus[0]);
    close(aus[1]);
    close(fehler[0]);
    close(fehler[1]);
    FuehreAus(start);
  }
  // The parent must give up its write ends, or reading would never come to an end of file while
  // the parent itself holds them.
  close(aus[1]);
  close(fehler[1]);
  Ernte(pid, {{aus[0], &lauf.Ausgabe}, {fehler[0], &lauf.Fehler}}, Uhr::now() + start.Zeitlimit, lauf);
  return lauf;
}

TLauf StarteMitTerminal(const TStart& start, int zeilen, int spalten, const std::vector<TTerminalSchritt>& schritte) {
  TLauf lauf;
  winsize groesse{};
  groesse.ws_row = static_cast<unsigned short>(zeilen);
  groesse.ws_col = static_cast<unsigned short>(spalten);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &groesse);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return lauf;
  }
  if (pid == 0) {
    int ein = open(start.Eingabe.c_str(), O_RDONLY);
    // With the default /dev/null the terminal stays standard input, so the typed keys reach the
    // program. Another file replaces it, and the terminal then serves for output.
    if (start.Eingabe != "/dev/null" && ein >= 0) dup2(ein, 0);
    // Sets a terminal type just when the test process has none; FuehreAus can still overwrite it
    // from start.Umgebung.
    if (getenv("TERM") == nullptr) setenv("TERM", "xterm", 1);
    FuehreAus(start);
  }
  // schritt is the step now being played, gesehenBis the position in the output behind the last
  // text found. wartet is true between finding a step's text and typing its keys.
  size_t schritt = 0, gesehenBis = 0;
  Uhr::time_point gefunden{};
  bool wartet = false;
  // Ernte calls this after reading. It never blocks: it returns when the text or the delay is
  // still outstanding and takes up the same step on the next call. One call finishes at most one
  // step.
  auto spiele = [&] {
    if (schritt >= schritte.size()) return;
    const auto& s = schritte[schritt];
    if (!wartet) {
      // The search starts behind the previous match, so two steps that wait for the same prompt
      // need it to appear twice. An empty WarteAuf matches right there.
      size_t p = s.WarteAuf.empty() ? gesehenBis : lauf.Ausgabe.find(s.WarteAuf, gesehenBis);
      if (p == std::string::npos) return;
      gesehenBis = p + s.WarteAuf.size();
      // The delay counts from the moment the text was seen, not from the start of the run.
      gefunden = Uhr::now();
      wartet = true;
    }
    if (Uhr::now() < gefunden + std::chrono::milliseconds(s.VerzoegerungMs)) return;
    if (!s.Tasten.empty() && write(master, s.Tasten.data(), s.Tasten.size()) < 0) ADD_FAILURE() << "write to terminal";
    wartet = false;
    ++schritt;
  };
  Ernte(pid, {{master, &lauf.Ausgabe}}, Uhr::now() + start.Zeitlimit, lauf, spiele);
  // Happens when the program ended, or was killed, before the remaining steps were played. The
  // message counts steps from 1.
  if (schritt < schritte.size()) ADD_FAILURE() << "terminal step " << schritt + 1 << " was not reached";
  return lauf;
}

std::string Utf8ZuAnsi(const std::string& utf8) {
  std::string r;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const size_t n = LiesUtf8(utf8, i, cp);
    if (n == 0) cp = U'\uFFFD';
    // When nothing could be decoded, move on by one byte, or the loop would never end. Such a byte
    // comes out as "?", since U+FFFD is not in the table.
    i += n ? n : 1;
    char zeichen = '?';
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) zeichen = char(cp);
    // The euro sign U+20AC is entry 0 and becomes 0x80. Entries of 0 must be skipped, or a NUL
    // character would match the gaps and end up as 0x9D, the last of them.
    for (int k = 0; k < 32; ++k)
      if (Cp1252Hoch[k] != 0 && Cp1252Hoch[k] == cp) zeichen = char(0x80 + k);
    r += zeichen;
  }
  return r;
}

std::string AnsiZuUtf8(const std::string& ansi) {
  std::string r;
  for (unsigned char c : ansi) {
    char32_t cp = c;
    // Bytes from 0xA0 up have the same number in Unicode, so just 0x80 to 0x9F need the table. A
    // gap such as 0x81 becomes U+FFFD.
    if (c >= 0x80 && c < 0xA0) cp = Cp1252Hoch[c - 0x80] ? Cp1252Hoch[c - 0x80] : U'\uFFFD';
    HaengeUtf8An(r, cp);
  }
  return r;
}

// A lone surrogate half as its own 3 bytes, as names on disk hold it.
std::string Utf16ZuUtf8(const std::u16string& text) {
  std::string r;
  for (size_t i = 0; i < text.size();) {
    char32_t cp;
    // LiesUtf16 gives the number of units it took, so a surrogate pair advances by 2.
    i += LiesUtf16(text, i, cp);
    HaengeUtf8An(r, cp);
  }
  return r;
}

std::string Sichtbar(const std::string& bytes) {
  std::string r;
  // Bytes from 0x80 up pass through unchanged, which keeps UTF-8 readable; use AlsUtf8 first for
  // output in the ANSI code page. An LF is shown as \n and also breaks the line.
  for (unsigned char c : bytes) {
    if (c == '\r')
      r += "\\r";
    else if (c == '\n')
      r += "\\n\n";
    else if (c == '\t')
      r += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      r += b;
    } else
      r += char(c);
  }
  return r;
}

TBaum Schnappschuss(const fs::path& wurzel) {
  TBaum baum;
  for (auto it = fs::recursive_directory_iterator(wurzel); it != fs::recursive_directory_iterator(); ++it) {
    const auto& e = *it;
    std::string name = e.path().lexically_relative(wurzel).generic_string();
    // Links are tested first because is_directory follows them: a link to a folder would otherwise
    // be listed as a folder.
    if (e.is_symlink()) {
      baum[name] = "Link -> " + fs::read_symlink(e.path()).string();
      it.disable_recursion_pending();
    } else if (e.is_directory()) {
      baum[name + "/"] = "Ordner";
    } else {
      std::ifstream f(e.path(), std::ios::binary);
      std::stringstream inhalt;
      // For an empty file this sets the stream's fail bit, but inhalt.str() is still the right
      // empty string.
      inhalt << f.rdbuf();
      bool schreibbar = (e.status().permissions() & fs::perms::owner_write) != fs::perms::none;
      baum[name] = std::string(schreibbar ? "Datei: " : "Datei (schreibgeschützt): ") + inhalt.str();
    }
  }
  return baum;
}

void TE2e::SetUp() {
  fs::path vorlage = Vorlage(GetParam());
  if (IstWine() && (vorlage.empty() || !fs::exists(vorlage)))
    GTEST_SKIP() << "XO_WIN_EXE does not name the Windows program";
  ASSERT_TRUE(fs::exists(vorlage)) << vorlage;
  std::string muster = (fs::temp_directory_path() / "xo-e2e-XXXXXX").string();
  // mkdtemp replaces the X characters inside muster itself, which is why it gets data() and why
  // muster then holds the real name.
  ASSERT_NE(mkdtemp(muster.data()), nullptr) << std::strerror(errno);
  // The real path, so that the program's view of it is the same as ours.
  FOrdner = fs::canonical(muster);
  fs::create_directory(FOrdner / "bin");
  fs::copy_file(vorlage, ProgrammDatei());
  fs::permissions(ProgrammDatei(), fs::perms::owner_all, fs::perm_options::add);
  // The user's folders lie in the test's folder: a run never touches ours.
  FUmgebung = {{"HOME", (FOrdner / "heim").string()}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}};
}

void TE2e::TearDown() {
  // FOrdner is still empty when SetUp skipped or failed early, and then there is nothing to
  // remove.
  if (FOrdner.empty()) return;
  std::error_code ec;
  // A folder gets its permissions back before increment enters it, so protected trees can be
  // walked and removed. increment resets ec, so one failed permissions call does not end the walk.
  for (auto it = fs::recursive_directory_iterator(FOrdner, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
  fs::remove_all(FOrdner, ec);
}

std::string TE2e::ProgrammName() const { return IstWine() ? "umbenenner.exe" : "umbenenner"; }

fs::path TE2e::ProgrammDatei() const { return FOrdner / "bin" / ProgrammName(); }

std::string TE2e::ProgrammWin() const { return WinPfad("bin\\" + ProgrammName()); }

fs::path TE2e::Pfad(const std::string& relativ) const {
  // Joining with an empty string would leave a trailing slash on the folder, hence the separate
  // case.
  return relativ.empty() ? FOrdner : FOrdner / Ersetze(relativ, '\\', '/');
}

std::string TE2e::WinPfad(const std::string& relativ) const {
  // The result for an empty relativ ends in a backslash, so a name can be appended directly, and
  // its length is the length of the prefix in log lines.
  std::string pfad = "Z:" + Ersetze(FOrdner.string(), '/', '\\') + "\\";
  return pfad + Ersetze(relativ, '/', '\\');
}

void TE2e::SchreibeDatei(const std::string& relativ, const std::string& inhalt) const {
  fs::create_directories(Pfad(relativ).parent_path());
  std::ofstream f(Pfad(relativ), std::ios::binary);
  f << inhalt;
}

std::string TE2e::LiesDatei(const std::string& relativ) const {
  std::ifstream f(Pfad(relativ), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void TE2e::LegeOrdnerAn(const std::string& relativ) const { fs::create_directories(Pfad(relativ)); }

bool TE2e::Existiert(const std::string& relativ) const {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing. An error gives false.
  return fs::exists(fs::symlink_status(Pfad(relativ), ec));
}

// The leading :: is needed: without it the member would call itself, as a path converts to a
// string.
TBaum TE2e::Schnappschuss(const std::string& relativ) const { return ::Schnappschuss(Pfad(relativ)); }

TLauf TE2e::Starte(const std::vector<std::string>& argumente, const std::string& ordner,
                   const fs::path& eingabe) const {
  TStart start;
  if (IstWine()) {
    start.Befehl = {"wine"};
    // Turns off Wine's own debug messages, which would land on standard error and break the check
    // below.
    start.Umgebung = {{"WINEDEBUG", "-all"}};
  }
  start.Befehl.push_back(ProgrammDatei().string());
  start.Befehl.insert(start.Befehl.end(), argumente.begin(), argumente.end());
  start.Ordner = Pfad(ordner);
  start.Eingabe = eingabe;
  // Wine keeps its prefix in HOME: the Windows program runs in ours.
  if (!IstWine()) start.Umgebung.insert(start.Umgebung.end(), FUmgebung.begin(), FUmgebung.end());
  TLauf lauf = StarteProzess(start);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_FALSE(lauf.Zeitueberschritten) << "the program did not end in time";
  EXPECT_EQ(lauf.Fehler, "") << "standard error is never written";
  return lauf;
}

TLauf TE2e::StarteMitTerminal(const std::vector<std::string>& argumente, int zeilen, int spalten,
                              const std::vector<TTerminalSchritt>& schritte, const std::string& ordner) const {
  EXPECT_FALSE(IstWine()) << "terminal runs are native only";
  TStart start;
  start.Befehl.push_back(ProgrammDatei().string());
  start.Befehl.insert(start.Befehl.end(), argumente.begin(), argumente.end());
  start.Ordner = Pfad(ordner);
  start.Umgebung = FUmgebung;
  // Standard error also goes to the terminal here, so lauf.Fehler stays empty and there is no
  // check of it.
  TLauf lauf = ::StarteMitTerminal(start, zeilen, spalten, schritte);
  EXPECT_FALSE(lauf.Zeitueberschritten) << "the program did not end in time";
  return lauf;
}

std::string TE2e::Kodiere(const std::string& utf8) const {
  if (IstWine()) return Utf8ZuAnsi(utf8);
  // Natively lines end with LF.
  std::string text = utf8;
  // Drops the CR of each pair and searches on from the same place: "a\r\nb" becomes "a\nb". A CR
  // without an LF stays.
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p)) text.erase(p, 1);
  return text;
}

std::string TE2e::Kodiere(const std::u16string& text) const { return Kodiere(Utf16ZuUtf8(text)); }

std::string TE2e::AlsUtf8(const std::string& bytes) const { return IstWine() ? AnsiZuUtf8(bytes) : bytes; }

std::string TE2e::NachKopf(const TLauf& lauf) const {
  size_t rest = 0;
  std::vector<std::string> kopf = Zeilen(lauf.Ausgabe, 5, rest);
  std::string anfang = ProgrammName() + " V1.20 (";
  // The size is tested first, since the output may hold fewer than 5 complete lines and the
  // indexes would then be out of range.
  bool ok = kopf.size() == 5 && kopf[0].empty() && kopf[1].compare(0, anfang.size(), anfang) == 0 &&
            !kopf[2].empty() && kopf[3].compare(0, 12, "    E-Mail: ") == 0 && kopf[4].empty();
  if (!ok) {
    ADD_FAILURE() << "no banner block at the start of the output:\n" << Sichtbar(AlsUtf8(lauf.Ausgabe));
    // The whole output goes back, so that a comparison by the caller shows it as well.
    return lauf.Ausgabe;
  }
  return lauf.Ausgabe.substr(rest);
}

void TE2e::ErwarteNachKopf(const TLauf& lauf, const std::string& erwartet, int exitCode) const {
  EXPECT_EQ(lauf.ExitCode, exitCode);
  std::string ist = NachKopf(lauf);
  EXPECT_EQ(ist, Kodiere(erwartet)) << "expected:\n"
                                    << Sichtbar(erwartet) << "\nactual:\n"
                                    << Sichtbar(AlsUtf8(ist));
}

// Callers that build a log put the bytes FF FE in front themselves.
std::string Utf16Le(const std::string& utf8) { return EncodeUtf16LE(Utf8ToU16(utf8)); }

std::vector<std::string> TE2e::Befehl(const std::vector<std::string>& argumente) const {
  std::vector<std::string> befehl;
  if (IstWine()) befehl.push_back("wine");
  befehl.push_back(ProgrammDatei().string());
  befehl.insert(befehl.end(), argumente.begin(), argumente.end());
  return befehl;
}
