// The benchmark's floor: the least a renamer must do to give a folder's
// entries their new names. It lists each folder once and calls rename(2) for
// exactly the entries that umbenenner renames, with the same new names, and
// nothing else: no attribute work, no existence queries (taken names are
// known from the listing), no log.
//
//   xo_floor [-r] ORDNER ENDUNG SUCHE ERSATZ [SUCHE ERSATZ ...]
//   xo_floor -l LISTE
//
// -r walks every folder below as well. ENDUNG selects the names that end with
// it, ASCII letters in either case (".mp3" for the pattern *.mp3). The pairs
// are given as the list file reader stores them: a double quote at the start
// or end stands for the start or end of the name. Matching ignores the case
// of ASCII letters; a taken new name is numbered "name(1).ext", "name(2).ext"...
//
// With -l the renames are given: each line of LISTE holds the old path, a
// TAB and the new path, in the order in which they are to happen (the undo
// works this way, from the log, so the floor renames in the same order).
// Prints the number of renamed entries.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr char Anker = '"';

std::vector<std::pair<std::string, std::string>> Paare;
std::string Endung;
bool Rekursiv = false;
long Umbenannt = 0;

std::string Gross(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Every match of suche in name, left to right without overlap, replaced.
std::string Ersetze(const std::string& name, const std::string& suche, const std::string& ersatz) {
  if (suche.empty()) return name;
  const std::string scan = Gross(name), muster = Gross(suche);
  std::string aus;
  size_t pos = 0;
  for (size_t t; (t = scan.find(muster, pos)) != std::string::npos; pos = t + muster.size()) {
    aus.append(name, pos, t - pos);
    aus += ersatz;
  }
  aus.append(name, pos, std::string::npos);
  return aus;
}

size_t PunktPos(const std::string& name) {
  size_t p = name.rfind('.');
  return p == std::string::npos ? name.size() : p;
}

std::string NeuerName(const std::string& alt) {
  const size_t punkt = PunktPos(alt);
  std::string arbeit = Anker + alt.substr(0, punkt) + Anker;
  for (const auto& [suche, ersatz] : Paare) arbeit = Ersetze(arbeit, suche, ersatz);
  std::erase(arbeit, Anker);
  return arbeit + alt.substr(punkt);
}

// The numbers below ab[name] are all taken: numbering starts there, so that
// the floor's own work stays linear.
std::unordered_map<std::string, unsigned long> Ab;

std::string Nummeriert(const std::string& name, const std::unordered_set<std::string>& belegt) {
  const size_t punkt = PunktPos(name);
  unsigned long& ab = Ab.try_emplace(name, 1).first->second;
  for (unsigned long n = ab;; ++n) {
    std::string kandidat = name.substr(0, punkt) + "(" + std::to_string(n) + ")" + name.substr(punkt);
    if (!belegt.count(kandidat)) {
      ab = n;
      return kandidat;
    }
  }
}

// A name that is a numbered form "stem(n).ext" frees number n of "stem.ext".
void Frei(const std::string& name) {
  const size_t punkt = PunktPos(name), auf = name.rfind('(', punkt);
  if (Ab.empty() || punkt == 0 || name[punkt - 1] != ')' || auf == std::string::npos) return;
  const std::string ziffern = name.substr(auf + 1, punkt - auf - 2);
  if (ziffern.empty() || ziffern[0] == '0' || ziffern.find_first_not_of("0123456789") != std::string::npos) return;
  auto it = Ab.find(name.substr(0, auf) + name.substr(punkt));
  if (it != Ab.end()) it->second = std::min(it->second, std::stoul(ziffern));
}

bool Passt(const std::string& name) {
  return name.size() >= Endung.size() && Gross(name.substr(name.size() - Endung.size())) == Gross(Endung);
}

struct TEintrag {
  std::string Name;
  bool IstOrdner;
};

void Walk(const std::string& ordner) {
  std::vector<TEintrag> eintraege;
  DIR* d = opendir(ordner.c_str());
  if (!d) return;
  while (dirent* de = readdir(d)) {
    if (std::strcmp(de->d_name, ".") != 0 && std::strcmp(de->d_name, "..") != 0)
      eintraege.push_back({de->d_name, de->d_type == DT_DIR});
  }
  closedir(d);

  std::unordered_set<std::string> belegt;
  Ab.clear();
  belegt.reserve(eintraege.size() * 2);
  for (const auto& e : eintraege) belegt.insert(e.Name);

  // Folders first, then the other entries, as the program does.
  for (bool ordnerRunde : {true, false}) {
    for (auto& e : eintraege) {
      if (e.IstOrdner != ordnerRunde || !Passt(e.Name)) continue;
      std::string neu = NeuerName(e.Name);
      if (neu == e.Name) continue;
      if (belegt.count(neu)) neu = Nummeriert(neu, belegt);
      if (std::rename((ordner + e.Name).c_str(), (ordner + neu).c_str()) != 0) continue;
      ++Umbenannt;
      belegt.erase(e.Name);
      Frei(e.Name);
      belegt.insert(neu);
      e.Name = std::move(neu);
    }
  }
  if (!Rekursiv) return;
  for (const auto& e : eintraege)
    if (e.IstOrdner) Walk(ordner + e.Name + "/");
}

void NachListe(const char* liste) {
  std::ifstream ein(liste);
  for (std::string zeile; std::getline(ein, zeile);) {
    size_t tab = zeile.find('\t');
    if (tab == std::string::npos) continue;
    if (std::rename(zeile.substr(0, tab).c_str(), zeile.c_str() + tab + 1) == 0) ++Umbenannt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-l") == 0) {
    NachListe(argv[2]);
    std::printf("%ld\n", Umbenannt);
    return 0;
  }
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "-r") == 0) Rekursiv = true, ++i;
  if (argc - i < 4 || (argc - i) % 2 != 0) {
    std::fprintf(stderr, "usage: xo_floor [-r] ORDNER ENDUNG SUCHE ERSATZ [SUCHE ERSATZ ...] | -l LISTE\n");
    return 2;
  }
  std::string ordner = argv[i++];
  if (ordner.back() != '/') ordner += '/';
  Endung = argv[i++];
  for (; i + 1 < argc; i += 2) Paare.emplace_back(argv[i], argv[i + 1]);
  Walk(ordner);
  std::printf("%ld\n", Umbenannt);
  return 0;
}
