// The preview (/T) against the run it previews: on random trees and on a
// table of fixed cases, the preview's lines are the lines that the real run
// then logs, its counts the run's, its refusals the run's messages; it
// leaves the tree and the previous log as they were. The same for /R /T
// against the /R that follows. And a read-only tree previewed by a user who
// may write nothing there.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "XoE2e.h"
#include "XoZufallsBaum.h"
#include "platform/XoUnicode.h"

namespace fs = std::filesystem;

namespace {

// A log of an earlier run, which a preview must leave byte for byte.
const std::string AlterLog = std::string("\xFF\xFE", 2) + std::string("x\0\t\0y\0\r\0\n\0", 10);

template <typename T>
const T& Eines(std::mt19937& z, const std::vector<T>& v) {
  return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(z)];
}

std::vector<std::string> Teile(const std::string& text, const std::string& trenner) {
  std::vector<std::string> teile;
  if (text.empty()) return teile;
  for (size_t p = 0;;) {
    size_t e = text.find(trenner, p);
    teile.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) return teile;
    p = e + trenner.size();
  }
}

// Under Wine the output is in the ANSI code page, where a character outside
// it is "?" (one outside the BMP "??") or a look-alike ("Ω" is "O"). The
// expected line is made with "?" for each such character: there a run of
// "?" stands for one character or more of the output.
size_t Zeichenlaenge(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

bool IstAehnlich(const std::string& ist, size_t i, const std::string& soll, size_t j) {
  if (j == soll.size()) return i == ist.size();
  if (i == ist.size()) return false;
  if (soll[j] == '?') {
    size_t weiter = soll.find_first_not_of('?', j);
    if (weiter == std::string::npos) weiter = soll.size();
    for (size_t k = i + Zeichenlaenge(ist[i]); k <= ist.size(); k += k < ist.size() ? Zeichenlaenge(ist[k]) : 1)
      if (IstAehnlich(ist, k, soll, weiter)) return true;
    return false;
  }
  const size_t n = Zeichenlaenge(soll[j]);
  return ist.compare(i, n, soll, j, n) == 0 && IstAehnlich(ist, i + n, soll, j + n);
}

bool IstAehnlich(const std::string& ist, const std::string& soll) { return IstAehnlich(ist, 0, soll, 0); }

// Empty when alike, else the first lines that differ.
std::string Unterschied(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || !IstAehnlich(a[i], b[i]))
      return "line " + std::to_string(i) + ":\n  " + (i < a.size() ? a[i] : "-") + "\n  " + (i < b.size() ? b[i] : "-");
  return {};
}

std::u16string Name16(const std::u16string& pfad) { return pfad.substr(pfad.find_last_of(u"\\:") + 1); }

// What a run or a preview printed between its progress text and its summary.
struct TAusgabe {
  std::vector<std::string> Zeilen;    // the preview's lines "..." -> "..."
  std::vector<std::string> Meldungen; // "Die Datei ... (Taste)..."
  std::string Zahlen;                 // the summary's counts: "3 1"
};

class TestlaufE2e : public TE2e {
 protected:
  TBaumBild Bild() const { return BaumBild(Pfad("baum"), !IstWine()); }

  // The output of a run (after the banner), as UTF-8, beeps left out.
  TAusgabe Lies(const TLauf& lauf, const std::string& summe) const {
    std::string text = AlsUtf8(NachKopf(lauf));
    std::erase(text, '\a');
    // The native console ends its lines with LF alone: read both alike.
    if (!IstWine()) {
      std::string crlf;
      for (char c : text) (c == '\n' ? crlf += "\r\n" : crlf += c);
      text = std::move(crlf);
    }
    TAusgabe a;
    size_t s = text.find("\r\n" + summe);
    if (s == std::string::npos) {
      ADD_FAILURE() << "no summary " << summe << ":\n" << text;
      return a;
    }
    const std::string summenzeile = text.substr(s + 2, text.find("\r\n", s + 2) - s - 2);
    for (const char* was : {"Dateien: ", "Ordner: "}) {
      size_t z = summenzeile.find(was) + std::string(was).size();
      a.Zahlen += summenzeile.substr(z, summenzeile.find(' ', z) - z) + " ";
    }
    for (size_t p = 0; (p = text.find("Die Datei \"", p)) != std::string::npos;) {
      size_t e = text.find("(Taste)...", p) + 10;
      a.Meldungen.push_back(text.substr(p, e - p));
      p = e;
    }
    const std::string start = "Testlauf läuft...\r\n";
    size_t p = text.find(start);
    if (p == std::string::npos) return a;
    for (const auto& z : Teile(text.substr(p + start.size(), s - p - start.size()), "\r\n"))
      if (!z.empty() && z.rfind("Die Datei ", 0) != 0) a.Zeilen.push_back(z);
    return a;
  }

  // The log's lines as the preview shows them: forward for a run, backward
  // and turned round for an undo.
  std::vector<std::string> LogAlsZeilen(bool undo) const {
    std::vector<std::string> zeilen;
    if (!Existiert("r.log") || LiesDatei("r.log") == AlterLog) return zeilen;
    std::string bytes = LiesDatei("r.log");
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    for (size_t p = 0, e; (e = text.find(u"\r\n", p)) != std::u16string::npos; p = e + 2) {
      const std::u16string z = text.substr(p, e - p);
      std::u16string alt = z.substr(0, z.find(u'\t')), neu = z.substr(z.find(u'\t') + 1);
      if (undo) std::swap(alt, neu);
      zeilen.push_back(AlsUtf8(Kodiere(u"\"" + alt + u"\" -> \"" + Name16(neu) + u"\"")));
    }
    if (undo) std::reverse(zeilen.begin(), zeilen.end());
    return zeilen;
  }

  // Previews the run, checks that it changed nothing, runs it, and compares;
  // then the same for /R. The tree is in baum/, the previous log in r.log.
  void Vergleiche(const std::vector<std::string>& argumente, const std::string& wozu) {
    SchreibeDatei("r.log", AlterLog);
    const TBaumBild vorher = Bild();
    std::vector<std::string> mitT = argumente;
    mitT.push_back("/T");
    TLauf vorschau = Starte(mitT);
    EXPECT_EQ(vorschau.ExitCode, 0);
    EXPECT_EQ(BaumUnterschiede(vorher, Bild()), "") << wozu;
    EXPECT_EQ(LiesDatei("r.log"), AlterLog) << wozu;
    EXPECT_FALSE(Existiert("r.log.neu"));
    TAusgabe v = Lies(vorschau, "Umzubenennende ");

    TLauf lauf = Starte(argumente);
    TAusgabe r = Lies(lauf, "Umbenannte ");
    std::vector<std::string> log = LogAlsZeilen(false);
    if (IstWine())
      EXPECT_EQ(Unterschied(v.Zeilen, log), "") << wozu;
    else
      EXPECT_EQ(v.Zeilen, log) << wozu << "\n" << AlsUtf8(vorschau.Ausgabe);
    EXPECT_EQ(v.Zahlen, r.Zahlen) << wozu;
    EXPECT_EQ(v.Meldungen, r.Meldungen) << wozu;
    if (log.empty()) return;

    const TBaumBild umbenannt = Bild();
    const std::string logBytes = LiesDatei("r.log");
    TLauf undoVorschau = Starte({"/R", "/T", "/E:" + WinPfad("r.log")});
    EXPECT_EQ(undoVorschau.ExitCode, 0);
    EXPECT_EQ(BaumUnterschiede(umbenannt, Bild()), "") << wozu;
    EXPECT_EQ(LiesDatei("r.log"), logBytes);
    TAusgabe uv = Lies(undoVorschau, "Zurückzusetzende ");
    TLauf undo = Starte({"/R", "/E:" + WinPfad("r.log")});
    TAusgabe u = Lies(undo, "Rückumbenannte ");
    if (IstWine())
      EXPECT_EQ(Unterschied(uv.Zeilen, LogAlsZeilen(true)), "") << wozu;
    else
      EXPECT_EQ(uv.Zeilen, LogAlsZeilen(true)) << wozu << "\n" << AlsUtf8(undoVorschau.Ausgabe);
    EXPECT_EQ(uv.Zahlen, u.Zahlen) << wozu;
    EXPECT_EQ(uv.Meldungen, u.Meldungen) << wozu;
    EXPECT_EQ(BaumUnterschiede(vorher, Bild()), "") << wozu;
  }

  // A random tree and list; the arguments of its run.
  std::vector<std::string> Zufall(uint32_t seed, std::string& wozu) {
    std::error_code ec;
    fs::remove_all(Pfad("baum"), ec);
    LegeOrdnerAn("baum");
    std::mt19937 zufall(seed);
    TZufallsOptionen optionen;
    optionen.GrossKleinPaare = !IstWine();
    optionen.WindowsNamen = IstWine();
    optionen.Eintraege = 60;
    TZufallsListe liste = BaueZufallsListe(zufall, BaueZufallsBaum(zufall, Pfad("baum"), optionen));
    std::ofstream(Pfad("liste.dat"), std::ios::binary) << liste.Bytes;
    std::string muster = Eines<std::string>(zufall, {"*.*", "*.*", "*", "*a*", "[!.]*", "*.mp3"});
    std::vector<std::string> argumente = {WinPfad("baum\\" + muster), "/L:" + WinPfad("liste.dat"),
                                          "/E:" + WinPfad("r.log")};
    if (std::bernoulli_distribution(0.8)(zufall)) argumente.push_back("/V");
    std::string bereich = Eines<std::string>(zufall, {"", "", "/D", "/O"});
    if (!bereich.empty()) argumente.push_back(bereich);
    if (std::bernoulli_distribution(0.2)(zufall)) argumente.push_back("/G");
    wozu = "Liste (" + liste.Art + "):\n";
    for (auto& z : liste.Zeilen) wozu += "  [" + z + "]\n";
    for (auto& a : argumente) wozu += " " + a;
    return argumente;
  }
};

TEST_P(TestlaufE2e, PreviewOfRandomTreesIsWhatTheRunDoes) {
  int mitZeilen = 0;
  std::vector<uint32_t> seeds = IstWine() ? std::vector<uint32_t>{1, 2, 3} : std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8};
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("Seed " + std::to_string(seed));
    std::string wozu;
    std::vector<std::string> argumente = Zufall(seed, wozu);
    Vergleiche(argumente, wozu);
    mitZeilen += !LogAlsZeilen(false).empty();
    fs::remove(Pfad("r.log"));
    if (HasFailure()) break;
  }
  EXPECT_GE(mitZeilen, 1) << "random lists must rename something, or the test says little";
}

TEST_P(TestlaufE2e, PreviewOfFixedCasesIsWhatTheRunDoes) {
  struct Fall {
    const char* Was;
    std::vector<std::string> Eintraege;  // folders end with "/"
    std::string Liste;
    std::vector<std::string> Schalter;
  } faelle[] = {
      {"names that free each other's names", {"a.txt", "b.txt", "a.mp3"}, "S \"b\"\r\nE c\r\nS \"a\"\r\nE b\r\n", {}},
      {"numbering, a numbered name already taken",
       {"a-1.txt", "a_1.txt", "a1.txt", "a1(1).txt", "a 1.txt"}, "S -\r\nE \r\nS _\r\nE \r\nS  \r\nE \r\n", {}},
      {"folders that match, their contents under the new name",
       {"Alt/x-1.txt", "Alt/Alt-2/y-3.txt", "Alt-4/", "Alt.txt", "z/Alt/q-5.txt"}, "S Alt\r\nE Neu\r\nS -\r\nE _\r\n",
       {"/V"}},
      {"letter case: without /G", {"Abc.txt", "xABCx.txt", "abc/abc.txt"}, "S abc\r\nE ABC\r\n", {"/V"}},
      {"letter case: with /G", {"Abc.txt", "xABCx.txt", "abc/abc.txt"}, "S abc\r\nE ABC\r\n", {"/V", "/G"}},
      {"only folders, then only files", {"m-1/n-2.txt", "m-3.txt"}, "S -\r\nE +\r\n", {"/V", "/O"}},
      {"folders with many lines, which the undo lists: names that free each other's, a folder and its contents",
       [] {
         std::vector<std::string> e = {"a.txt", "b.txt", "a.mp3", "a-0/"};
         for (int i = 1; i <= 30; ++i) e.push_back("f-" + std::to_string(i) + ".txt");
         for (int i = 1; i <= 25; ++i) e.push_back("a-0/g-" + std::to_string(i) + ".txt");
         return e;
       }(),
       "S -\r\nE _\r\nS \"b\"\r\nE c\r\nS \"a\"\r\nE b\r\n",
       {"/V"}},
      {"names taken in another letter case, names freed, renames in letter case alone",
       {"A.txt", "c.txt", "q.txt", "X.txt", "y.txt", "j.txt", "k.txt", "M/", "n/"},
       "S c\r\nE a\r\nS q\r\nE x\r\nS X\r\nE Z\r\nS y\r\nE x\r\nS j\r\nE K\r\nS k\r\nE K\r\nS n\r\nE m\r\n"
       "S M\r\nE m\r\n",
       {"/G"}},
      {"refused names: a device, a character no name may hold, a delimiter",
       {"xcon.txt", "q1.txt", "r2.txt", "ok-3.txt"}, "S x\r\nE \r\nS 1\r\nE ?\r\nS 2\r\nE a/b\r\nS -\r\nE _\r\n", {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Was);
    std::error_code ec;
    fs::remove_all(Pfad("baum"), ec);
    fs::remove(Pfad("r.log"), ec);
    LegeOrdnerAn("baum");
    for (const auto& e : f.Eintraege) {
      if (e.back() == '/')
        LegeOrdnerAn("baum/" + e);
      else
        SchreibeDatei("baum/" + e, e);
    }
    SchreibeDatei("liste.dat", f.Liste);
    std::vector<std::string> argumente = {WinPfad("baum\\*.*"), "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("r.log")};
    argumente.insert(argumente.end(), f.Schalter.begin(), f.Schalter.end());
    Vergleiche(argumente, f.Was);
  }
}

// A side file left by a killed run, beside the previous log: a preview of a
// run and of an undo leaves both as they are (the real run resolves it).
TEST_P(TestlaufE2e, SideFileOfAKilledRunStaysAsItIs) {
  SchreibeDatei("baum/a-1.txt", "a");
  SchreibeDatei("liste.dat", "S -\r\nE _\r\n");
  SchreibeDatei("r.log", AlterLog);
  const std::string seite = std::string("\xFF\xFE", 2) + "Z\0:\0\\\0a\0\t\0Z\0:\0\\\0b\0\r\0\n\0";
  SchreibeDatei("r.log.neu", seite);
  const TBaumBild vorher = Bild();
  TLauf lauf = Starte({WinPfad("baum\\*.*"), "/L:" + WinPfad("liste.dat"), "/E:" + WinPfad("r.log"), "/T"});
  EXPECT_EQ(Lies(lauf, "Umzubenennende ").Zahlen, "1 0 ");
  TLauf undo = Starte({"/R", "/T", "/E:" + WinPfad("r.log")});
  EXPECT_EQ(undo.ExitCode, 0);
  EXPECT_EQ(BaumUnterschiede(vorher, Bild()), "");
  EXPECT_EQ(LiesDatei("r.log"), AlterLog);
  EXPECT_EQ(LiesDatei("r.log.neu"), seite);
}

// A tree that the previewing user may read but not write, with its log
// beside it: the preview shows what root's run then does, and needs nothing
// more.
TEST_P(TestlaufE2e, ReadOnlyTreePreviewedByAUserWithoutWriteAccess) {
  if (IstWine()) GTEST_SKIP() << "the second user runs the native program only (Wine needs a prefix of its own)";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a second user";
  const std::string benutzer = "xo-testlauf";
  if (!getpwnam(benutzer.c_str())) {
    TStart anlegen;
    anlegen.Befehl = {"useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", benutzer};
    TLauf l = StarteProzess(anlegen);
    if (!getpwnam(benutzer.c_str())) GTEST_SKIP() << "useradd failed: " << l.Fehler;
  }
  SchreibeDatei("baum/Alt-1/b-2.txt", "b");
  SchreibeDatei("baum/a-1.txt", "a");
  SchreibeDatei("baum/a_1.txt", "a");
  SchreibeDatei("liste.dat", "S -\r\nE _\r\nS Alt\r\nE Neu\r\n");
  SchreibeDatei("r.log", AlterLog);
  for (auto& e : fs::recursive_directory_iterator(Pfad()))
    fs::permissions(e.path(), e.is_directory() || e.path() == ProgrammDatei() ? fs::perms(0755) : fs::perms(0644));
  fs::permissions(Pfad(), fs::perms(0755));
  const TBaumBild vorher = Bild();
  std::vector<std::string> argumente = {WinPfad("baum\\*.*"), "/V", "/L:" + WinPfad("liste.dat"),
                                        "/E:" + WinPfad("r.log")};

  TStart start;
  start.Befehl = {"runuser", "-u", benutzer, "--", ProgrammDatei().string()};
  start.Befehl.insert(start.Befehl.end(), argumente.begin(), argumente.end());
  start.Befehl.push_back("/T");
  start.Ordner = Pfad();
  TLauf vorschau = StarteProzess(start);
  ASSERT_EQ(vorschau.ExitCode, 0) << vorschau.Fehler;
  // The user could not have changed anything: the preview did not try.
  EXPECT_EQ(BaumUnterschiede(vorher, Bild()), "");
  EXPECT_EQ(LiesDatei("r.log"), AlterLog);
  TAusgabe v = Lies(vorschau, "Umzubenennende ");
  EXPECT_TRUE(v.Meldungen.empty()) << AlsUtf8(vorschau.Ausgabe);
  EXPECT_EQ(v.Zahlen, "2 1 ");

  TLauf lauf = Starte(argumente);
  EXPECT_EQ(v.Zeilen, LogAlsZeilen(false)) << AlsUtf8(vorschau.Ausgabe) << AlsUtf8(lauf.Ausgabe);
}

XO_E2E_VARIANTEN(TestlaufE2e);

}  // namespace
