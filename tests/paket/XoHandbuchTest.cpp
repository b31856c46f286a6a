// The manual page says what the help screen says: the syntax, every switch
// with the help's own text, the examples' switches, and the banner's version.
// The page is compared as man shows it (groff's plain text output).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "XoE2e.h"

namespace {
std::vector<std::string> Zeilen(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream ein(text);
  for (std::string z; std::getline(ein, z);) {
    if (!z.empty() && z.back() == '\r') z.pop_back();
    zeilen.push_back(z);
  }
  return zeilen;
}

// Runs of blanks as one blank, none at the ends: line breaks, the filling of
// lines and the help's column layout do not count.
std::string Normal(const std::string& text) {
  std::string r;
  for (char c : text) {
    bool leer = c == ' ' || c == '\n' || c == '\t';
    if (leer && (r.empty() || r.back() == ' ')) continue;
    r += leer ? ' ' : c;
  }
  if (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::vector<std::string> Schalter(const std::string& text) {
  std::vector<std::string> schalter;
  std::istringstream ein(text);
  for (std::string wort; ein >> wort;)
    if (wort[0] == '/') schalter.push_back(wort);
  return schalter;
}

// Is klein a subsequence of gross?
bool IstTeilfolge(const std::vector<std::string>& klein, const std::vector<std::string>& gross) {
  size_t i = 0;
  for (const auto& s : gross)
    if (i < klein.size() && s == klein[i]) ++i;
  return i == klein.size();
}

struct TEintrag {
  std::string Name;  // "/E", "/D oder /O", "Indatei"
  std::string Text;
};

// The help screen of the native program, in its parts.
struct THilfe {
  std::string Kopf;  // the banner's first line
  std::string Syntax;
  std::vector<TEintrag> Eintraege;
  std::vector<std::string> Beispiele;  // the command lines
};

TLauf Starte(std::vector<std::string> befehl) {
  TStart start;
  start.Befehl = std::move(befehl);
  return StarteProzess(start);
}

THilfe LiesHilfe() {
  // The help of an installed program, whose files lie in the user's folders
  // as the page says.
  TStart start;
  start.Befehl = {XO_NATIVE_EXE, "/H"};
  start.Umgebung = {{"HOME", "/home/anna"}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}};
  TLauf lauf = StarteProzess(start);
  EXPECT_EQ(lauf.ExitCode, 0);
  THilfe hilfe;
  for (const auto& z : Zeilen(lauf.Ausgabe)) {
    if (hilfe.Kopf.empty() && !z.empty()) hilfe.Kopf = z;
    if (z.rfind("Syntax: ", 0) == 0) hilfe.Syntax = z.substr(8);
    if (z.rfind("Beispiel", 0) == 0) hilfe.Beispiele.push_back(z.substr(z.find(": ") + 2));
    // A switch line has its "=" in column 13; its continuations begin with 15 blanks.
    if (z.size() > 15 && z.compare(11, 4, " =  ") == 0 && z[0] != ' ')
      hilfe.Eintraege.push_back({Normal(z.substr(0, 12)), z.substr(15)});
    else if (z.size() > 15 && z.find_first_not_of(' ') == 15 && !hilfe.Eintraege.empty())
      hilfe.Eintraege.back().Text += " " + z.substr(15);
  }
  return hilfe;
}

// The page as man shows it, one line per paragraph, by section.
std::map<std::string, std::string> LiesHandbuch(std::string& kopfUndFuss) {
  TLauf lauf = Starte({"groff", "-k", "-man", "-Tutf8", "-P-cbou", "-rLL=3000n", XO_HANDBUCH});
  EXPECT_EQ(lauf.ExitCode, 0) << lauf.Fehler;
  EXPECT_EQ(lauf.Fehler, "") << "groff warns about the page";
  std::map<std::string, std::string> abschnitte;
  std::string abschnitt;
  for (const auto& z : Zeilen(lauf.Ausgabe)) {
    if (z.empty()) continue;
    if (z[0] != ' ' && z.find("(1)") == std::string::npos) abschnitt = z;
    else if (z[0] != ' ') kopfUndFuss += z + "\n";
    else abschnitte[abschnitt] += z + "\n";
  }
  return abschnitte;
}

class HandbuchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Hilfe = new THilfe(LiesHilfe());
    KopfUndFuss = new std::string;
    Abschnitte = new std::map<std::string, std::string>(LiesHandbuch(*KopfUndFuss));
  }
  static void TearDownTestSuite() {
    delete Hilfe;
    delete KopfUndFuss;
    delete Abschnitte;
  }
  static std::string Abschnitt(const std::string& name) {
    EXPECT_TRUE(Abschnitte->count(name)) << "no section " << name;
    return (*Abschnitte)[name];
  }

  static THilfe* Hilfe;
  static std::string* KopfUndFuss;
  static std::map<std::string, std::string>* Abschnitte;
};
THilfe* HandbuchTest::Hilfe;
std::string* HandbuchTest::KopfUndFuss;
std::map<std::string, std::string>* HandbuchTest::Abschnitte;
}  // namespace

TEST_F(HandbuchTest, ShowsTheHelpsSyntax) {
  ASSERT_NE(Hilfe->Syntax, "");
  EXPECT_EQ(Normal(Abschnitt("ÜBERSICHT")), Hilfe->Syntax);
}

TEST_F(HandbuchTest, ExplainsEverySwitchOfTheHelpWithTheHelpsText) {
  ASSERT_EQ(Hilfe->Eintraege.size(), 9u) << "the help's switch lines were not found";
  std::string optionen = Normal(Abschnitt("OPTIONEN"));
  for (const auto& e : Hilfe->Eintraege) {
    SCOPED_TRACE(e.Name);
    // A switch that takes a file name shows it in the page's entry as the
    // syntax does: "/E" there is "/E:Logdatei".
    std::string name = e.Name;
    size_t p = Hilfe->Syntax.find("[" + name + ":");
    if (p != std::string::npos) name = Hilfe->Syntax.substr(p + 1, Hilfe->Syntax.find(']', p) - p - 1);
    EXPECT_NE(optionen.find(name + " " + Normal(e.Text)), std::string::npos) << optionen;
  }
}

TEST_F(HandbuchTest, NamesNoSwitchThatTheHelpLacks) {
  std::set<std::string> hilfe;
  std::regex einer("/[A-Z?]");
  for (auto i = std::sregex_iterator(Hilfe->Syntax.begin(), Hilfe->Syntax.end(), einer); i != std::sregex_iterator(); ++i)
    hilfe.insert(i->str());
  ASSERT_EQ(hilfe.size(), 10u) << Hilfe->Syntax;
  std::string seite;
  for (const auto& [name, text] : *Abschnitte) seite += text;
  // A switch stands after a blank, a bracket or a quote (not in "Groß-/Klein").
  std::regex schalter("(^|[ (\\['\"])(/[A-Za-z?])(?![A-Za-z])");
  for (auto i = std::sregex_iterator(seite.begin(), seite.end(), schalter); i != std::sregex_iterator(); ++i) {
    std::string s = (*i)[2].str();
    s[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    EXPECT_TRUE(hilfe.count(s)) << s;
  }
}

TEST_F(HandbuchTest, HasAnExampleWithTheSwitchesOfEveryExampleOfTheHelp) {
  ASSERT_EQ(Hilfe->Beispiele.size(), 4u);
  std::vector<std::vector<std::string>> seite;
  for (const auto& z : Zeilen(Abschnitt("BEISPIELE"))) {
    std::string befehl = Normal(z);
    if (befehl.rfind("umbenenner ", 0) == 0) seite.push_back(Schalter(befehl));
  }
  for (const auto& beispiel : Hilfe->Beispiele) {
    SCOPED_TRACE(beispiel);
    bool gefunden = false;
    for (const auto& s : seite) gefunden = gefunden || IstTeilfolge(Schalter(beispiel), s);
    EXPECT_TRUE(gefunden);
  }
}

TEST_F(HandbuchTest, CarriesTheBannersVersionAndDate) {
  // "umbenenner V1.20 (Build 2025-06)"
  std::smatch m;
  ASSERT_TRUE(std::regex_match(Hilfe->Kopf, m, std::regex("umbenenner V(\\S+) \\(Build (\\S+)\\)"))) << Hilfe->Kopf;
  EXPECT_NE(KopfUndFuss->find("umbenenner " + m[1].str() + " "), std::string::npos) << *KopfUndFuss;
  EXPECT_NE(KopfUndFuss->find(m[2].str()), std::string::npos) << *KopfUndFuss;
}

TEST_F(HandbuchTest, EndsWithSeeAlsoNamingPagesThatExist) {
  // The page's source: its last section is the list of other pages.
  std::ifstream quelle(XO_HANDBUCH);
  std::string letzte;
  for (std::string z; std::getline(quelle, z);)
    if (z.rfind(".SH ", 0) == 0) letzte = z.substr(4);
  EXPECT_EQ(letzte, "\"SIEHE AUCH\"");

  std::string siehe = Abschnitt("SIEHE AUCH");
  std::regex verweis("([A-Za-z0-9_.+-]+)\\(([1-9])\\)");
  int anzahl = 0;
  for (auto i = std::sregex_iterator(siehe.begin(), siehe.end(), verweis); i != std::sregex_iterator(); ++i) {
    SCOPED_TRACE(i->str());
    ++anzahl;
    TLauf man = Starte({"man", "-w", (*i)[2].str(), (*i)[1].str()});
    EXPECT_EQ(man.ExitCode, 0) << "man finds no such page: " << man.Fehler;
  }
  EXPECT_GT(anzahl, 0) << siehe;
}
