/*
 * Builds random folder trees and list files on disk and in memory, and turns a tree into a map of
 * strings so that two states can be compared. All choices are drawn from the generator the caller
 * passes in, so an added or removed draw shifts the choices after it. BaueZufallsBaum lets TBauer
 * fill the folders recursively, then adds the links to the finished tree and returns the names it
 * used. Those names go into BaueZufallsListe, which cuts search strings out of them and encodes
 * the lines. BaumBild, taken before and after an action, feeds BaumUnterschiede.
 */
#include "XoZufallsBaum.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/XoUnicode.h"

namespace fs = std::filesystem;

namespace {

// Pieces of names, UTF-8. The search strings of a list are made of them, so
// that they match; nothing here is a character that Windows refuses.
const std::vector<std::string> Wortteile = {
    "Track", "Lied", "abc", "ABC", "Abc", "x", "X", "mix", "a", "b", "01", "02", "live", "The ",
    "ä",     "Ö",    "ß",   "é",   "Ω",   "Ж", "中", "€",  "🎵", "ẞ",  " ",  "  ", "_",    "-",
    " - ",   ".",    "(1)", "#",   "+",   "'", ",",  "~",  "=",
};
const std::vector<std::string> Endungen = {".mp3", ".txt", ".tar.gz", "", ".Ä", ".中", ".MP3", "."};

// Replacements: the pieces, the empty text and a few more.
const std::vector<std::string> Ersatzteile = {"", "T", "_", " ", "Ü", "Ω", "😀", "b", "ab", ".", "Song", "x-y",
                                              "(Live)", "#"};

template <typename T>
const T& Eines(std::mt19937& z, const std::vector<T>& v) {
  // v must not be empty: size() - 1 would wrap round to the largest size_t and the index would run
  // past the end.
  return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(z)];
}

bool Wurf(std::mt19937& z, double p) { return std::bernoulli_distribution(p)(z); }
// Both ends can be drawn, and von must not be greater than bis.
int Zahl(std::mt19937& z, int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(z); }

// A name of 1 to 4 pieces, never ending in a blank or a dot (Windows cuts
// those off), sometimes with a leading dot.
std::vector<std::string> NamensTeile(std::mt19937& z) {
  std::vector<std::string> teile;
  if (Wurf(z, 0.1)) teile.push_back(".");
  int n = Zahl(z, 1, 4);
  for (int i = 0; i < n; ++i) teile.push_back(Eines(z, Wortteile));
  while (!teile.empty() && (teile.back().back() == ' ' || teile.back() == ".")) teile.pop_back();
  // Trimming can remove everything, as with {".", " "}; the name is then "x". Callers rely on at
  // least one piece that is not empty.
  if (teile.empty() || (teile.size() == 1 && teile[0] == ".")) teile.push_back("x");
  return teile;
}

std::string Verbinde(const std::vector<std::string>& teile) {
  std::string s;
  for (auto& t : teile) s += t;
  return s;
}

// Variants that collide once pieces are replaced: "a-b", "ab", "a_b".
std::vector<std::string> Geschwister(std::mt19937& z, const std::vector<std::string>& teile) {
  std::vector<std::string> v;
  for (const char* mitte : {"-", "", "_", " - "}) {
    if (!Wurf(z, 0.5)) continue;
    std::vector<std::string> t = teile;
    // The insertion point is never before the first piece but may be after the last, so {"a"} with
    // " - " gives "a - ", which ends in a blank. The empty middle gives the original name again,
    // which TBauer drops as taken.
    t.insert(t.begin() + Zahl(z, 1, static_cast<int>(t.size())), mitte);
    v.push_back(Verbinde(t));
  }
  return v;
}

std::string GrossKleinGedreht(std::string s) {
  // Touches ASCII letters only: "Track" becomes "tRACK", while the bytes of "ä" stay as they are
  // and the text remains valid UTF-8.
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A name as a system that ignores letter case sees it (for the pieces used).
std::string Falte(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Only letters whose other case can also turn up in a name need a pair; "Ω" and "Ж" occur in one
  // case only. Capital and small form may differ in byte length ("ẞ" has three bytes, "ß" two),
  // hence the replacement by string length.
  for (auto [gross, klein] : {std::pair{"Ö", "ö"}, {"Ä", "ä"}, {"Ü", "ü"}, {"ẞ", "ß"}}) {
    for (size_t i; (i = s.find(gross)) != std::string::npos;) s.replace(i, std::string(gross).size(), klein);
  }
  return s;
}

bool HatAsciiBuchstaben(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

void SchreibeDatei(const fs::path& pfad, const std::string& inhalt, bool schreibgeschuetzt) {
  {
    // The inner block closes the stream, so the content is written out before the write permission
    // goes.
    std::ofstream f(pfad, std::ios::binary);
    f << inhalt;
  }
  if (schreibgeschuetzt) fs::permissions(pfad, fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write, fs::perm_options::remove);
}

// State shared by the whole recursion: Namen gathers each name once across all folders, and Nummer
// runs on from folder to folder, so no two files get the same content.
struct TBauer {
  std::mt19937& Z;
  const TZufallsOptionen& Opt;
  std::set<std::string> Namen;
  int Nummer = 0;

  // Fills one folder with files, then descends. The budget halves on each level: 40 at the top
  // allows up to 20 base names there, and the folders below get 20, 10 and 5. Siblings add files
  // and taken names are skipped, so the total is only approximate.
  void Ordner(const fs::path& ordner, int tiefe, int budget) {
    std::set<std::string> vergeben;  // in this folder, exactly or folded
    // Files and subfolders share this set, so a folder never asks for a name that a file beside it
    // holds. Without GrossKleinPaare the folded name counts: after "abc", "ABC" is refused.
    auto frei = [&](const std::string& n) { return !vergeben.count(Opt.GrossKleinPaare ? n : Falte(n)); };
    auto nimm = [&](const std::string& n) { vergeben.insert(Opt.GrossKleinPaare ? n : Falte(n)); };
    int dateien = Zahl(Z, 1, std::max(1, budget / 2));
    for (int i = 0; i < dateien; ++i) {
      auto teile = NamensTeile(Z);
      std::string endung = Eines(Z, Endungen);
      std::vector<std::string> basen = {Verbinde(teile)};
      if (Wurf(Z, 0.3)) {
        auto g = Geschwister(Z, teile);
        basen.insert(basen.end(), g.begin(), g.end());
      }
      if (Opt.GrossKleinPaare && Wurf(Z, 0.15) && HatAsciiBuchstaben(basen[0]))
        basen.push_back(GrossKleinGedreht(basen[0]));
      for (auto& b : basen) {
        std::string name = b + endung;
        if (endung == ".") name += "x";  // "a." only as "a.x"
        // Reached by siblings with " - " at the end and no extension: "a - " becomes "a - x".
        if (Opt.WindowsNamen && (name.back() == ' ' || name.back() == '.')) name += "x";
        if (!frei(name)) continue;
        nimm(name);
        Namen.insert(name);
        std::string inhalt = "Inhalt " + std::to_string(++Nummer) + " " + name;
        SchreibeDatei(ordner / fs::u8path(name), inhalt, Wurf(Z, 0.15));
      }
    }
    if (tiefe >= Opt.Tiefe) return;
    int unter = Zahl(Z, 0, 3);
    for (int i = 0; i < unter; ++i) {
      std::string name = Verbinde(NamensTeile(Z));
      if (Wurf(Z, 0.3)) name += Eines(Z, Endungen);  // "Version 1.5": folders have extensions too
      // Only a dot needs care here: NamensTeile leaves no blank at the end and no extension ends
      // in one.
      if (name.back() == '.') name += "x";
      if (!frei(name)) continue;
      nimm(name);
      Namen.insert(name);
      fs::create_directory(ordner / fs::u8path(name));
      Ordner(ordner / fs::u8path(name), tiefe + 1, std::max(2, budget / 2));
    }
  }
};

// Any art other than "UTF-8" and "UTF-16" is written as RTF. The two Unicode forms begin with
// their byte order mark.
std::string Kodiere(const std::vector<std::string>& zeilen, const std::string& art, const std::string& umbruch) {
  std::string bytes;
  if (art == "UTF-8") {
    bytes = "\xEF\xBB\xBF";
    for (auto& z : zeilen) bytes += z + umbruch;
  } else if (art == "UTF-16") {
    bytes = "\xFF\xFE";
    for (auto& z : zeilen) bytes += EncodeUtf16LE(Utf8ToU16(z + umbruch));
  } else {
    bytes = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\uc1\\f0 ";
    for (auto& z : zeilen) {
      for (char16_t c : Utf8ToU16(z)) {
        if (c == '\\' || c == '{' || c == '}')
          bytes += std::string("\\") + static_cast<char>(c);
        else if (c >= 0x20 && c < 0x7F)
          bytes += static_cast<char>(c);
        else
          bytes += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
      }
      // The line break also ends the control word; without it \par would run into the "S" or "E"
      // of the next line.
      bytes += "\\par" + umbruch;
    }
    bytes += "}";
  }
  return bytes;
}

// A search string: one to three pieces of a name, or a piece of the list,
// sometimes anchored, sometimes in the other letter case.
std::string Suche(std::mt19937& z, const std::vector<std::string>& namen) {
  std::string s;
  if (namen.empty() || Wurf(z, 0.15)) {
    s = Eines(z, Wortteile);
  } else {
    // Whole pieces only: a name is cut at piece borders of the table.
    const std::string& name = Eines(z, namen);
    std::vector<std::string> teile;
    // Takes the longest piece that fits, so "abc01" gives "abc" and "01", not "a" first. Where no
    // piece fits, the lead byte tells the length of the character, so a cut never falls inside
    // one. This needs names that are valid UTF-8 and not empty.
    for (size_t i = 0; i < name.size();) {
      size_t laenge = 1;
      for (auto& t : Wortteile)
        if (t.size() > laenge && name.compare(i, t.size(), t) == 0) laenge = t.size();
      auto c = static_cast<unsigned char>(name[i]);
      laenge = std::max<size_t>(laenge, c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
      teile.push_back(name.substr(i, laenge));
      i += laenge;
    }
    size_t von = Zahl(z, 0, static_cast<int>(teile.size()) - 1);
    // Capped at the end of the name: with 5 pieces and von = 4, only the last piece is taken.
    size_t bis = std::min(teile.size(), von + Zahl(z, 1, 3));
    for (size_t i = von; i < bis; ++i) s += teile[i];
  }
  if (Wurf(z, 0.2)) s = GrossKleinGedreht(s);
  if (Wurf(z, 0.15)) s = "\"" + s;
  if (Wurf(z, 0.15)) s += "\"";
  // Discards what was built and leaves a lone quote as the whole search string.
  if (Wurf(z, 0.03)) s = "\"";
  return s;
}

std::string Hex(unsigned long wert) {
  std::ostringstream s;
  s << std::hex << wert;
  return s.str();
}

// The DOS attributes Wine keeps (hidden, system); a leading dot is hidden.
unsigned long DosAttribute(const fs::path& pfad) {
  char puffer[64] = {};
  // Reads the entry itself, not a link's target. A missing attribute gives a negative result and
  // counts as 0. Base 0 lets stoul accept the "0x" prefix: "0x22" is masked to 0x2.
  ssize_t n = lgetxattr(pfad.c_str(), "user.DOSATTRIB", puffer, sizeof puffer - 1);
  unsigned long wert = n > 0 ? std::stoul(std::string(puffer, static_cast<size_t>(n)), nullptr, 0) : 0;
  if (pfad.filename().string().starts_with(".")) wert |= 0x2;
  return wert & 0x6;
}

void BaueLinks(std::mt19937& z, const fs::path& wurzel, int anzahl, std::set<std::string>& namen) {
  // Folders and files are collected before the first link is made, so no link is picked as a place
  // or target for another.
  std::vector<fs::path> ordner = {wurzel}, dateien;
  for (auto& e : fs::recursive_directory_iterator(wurzel))
    (e.is_directory() ? ordner : dateien).push_back(e.path());
  for (int i = 0; i < anzahl; ++i) {
    const fs::path& hier = Eines(z, ordner);
    // The number keeps the links apart, and no piece yields an "L" followed by a digit, so the
    // name cannot clash with an entry of the tree; create_symlink would throw if it did.
    std::string name = Verbinde(NamensTeile(z)) + " L" + std::to_string(i);
    fs::path ziel;
    switch (Zahl(z, 0, 6)) {
      case 0: ziel = "."; break;
      case 1: ziel = ".."; break;
      case 2: ziel = fs::relative(wurzel, hier); break;
      case 3: ziel = fs::relative(Eines(z, ordner), hier); break;
      case 4: ziel = dateien.empty() ? fs::path(".") : fs::relative(Eines(z, dateien), hier); break;
      case 5: ziel = fs::relative(wurzel.parent_path(), hier); break;
      default: ziel = "nirgends"; break;
    }
    // The system refuses a link with an empty target.
    if (ziel.empty()) ziel = ".";
    fs::create_symlink(ziel, hier / fs::u8path(name));
    namen.insert(name);
  }
}

}  // namespace

std::vector<std::string> BaueZufallsBaum(std::mt19937& zufall, const fs::path& wurzel,
                                         const TZufallsOptionen& optionen) {
  TBauer bauer{zufall, optionen, {}, 0};
  bauer.Ordner(wurzel, 0, optionen.Eintraege);
  if (optionen.Links > 0) BaueLinks(zufall, wurzel, optionen.Links, bauer.Namen);
  return {bauer.Namen.begin(), bauer.Namen.end()};
}

TZufallsListe BaueZufallsListe(std::mt19937& zufall, const std::vector<std::string>& namen) {
  TZufallsListe liste;
  int paare = Zahl(zufall, 1, 6);
  for (int i = 0; i < paare; ++i) {
    // Half of the pairs get no indent, the others one to three blanks, the same for both lines of
    // the pair.
    std::string einzug(Zahl(zufall, 0, 1) * Zahl(zufall, 1, 3), ' ');
    if (Wurf(zufall, 0.2)) liste.Zeilen.push_back("");
    liste.Zeilen.push_back(einzug + (Wurf(zufall, 0.2) ? "s " : "S ") + Suche(zufall, namen));
    liste.Zeilen.push_back(einzug + (Wurf(zufall, 0.2) ? "e " : "E ") + Eines(zufall, Ersatzteile));
  }
  const std::vector<std::string> arten = {"UTF-16", "UTF-8", "RTF"};
  const std::vector<std::string> umbrueche = {"\r\n", "\n", "\r"};
  liste.Art = Eines(zufall, arten);
  // One kind of line break is used throughout a file. Zeilen keeps the readable text for messages
  // or checks beside the encoded bytes.
  liste.Bytes = Kodiere(liste.Zeilen, liste.Art, Eines(zufall, umbrueche));
  return liste;
}

TBaumBild BaumBild(const fs::path& wurzel, bool mitVersteckt) {
  TBaumBild bild;
  // The iterator does not enter links to folders by default, so links back to the top cannot make
  // the walk endless.
  for (auto it = fs::recursive_directory_iterator(wurzel); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    struct stat st {};
    // lstat describes a link itself; stat would report its target and fail on a link to nothing.
    lstat(p.c_str(), &st);
    std::string art = S_ISDIR(st.st_mode) ? "Ordner" : S_ISLNK(st.st_mode) ? "Link" : "Datei";
    // The permission bits are printed in hex: mode 0644 appears as 1a4.
    std::string wert = art + " modus=" + Hex(st.st_mode & 07777) + " dos=" + Hex(DosAttribute(p) & (mitVersteckt ? 0x6 : 0x4));
    if (S_ISLNK(st.st_mode)) wert += " ziel=" + fs::read_symlink(p).string();
    if (S_ISREG(st.st_mode)) {
      std::ifstream f(p, std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      wert += " inhalt=" + s.str();
    }
    bild[fs::relative(p, wurzel).generic_string()] = wert;
  }
  return bild;
}

// The first pass finds missing and changed entries, the second those only in nachher. An entry
// that was renamed therefore shows up twice, as "fehlt" under the old path and "neu" under the new
// one.
std::string BaumUnterschiede(const TBaumBild& vorher, const TBaumBild& nachher) {
  std::string text;
  for (auto& [pfad, wert] : vorher) {
    auto it = nachher.find(pfad);
    if (it == nachher.end())
      text += "fehlt: " + pfad + " (" + wert + ")\n";
    else if (it->second != wert)
      text += "anders: " + pfad + ": " + wert + " -> " + it->second + "\n";
  }
  for (auto& [pfad, wert] : nachher)
    if (!vorher.count(pfad)) text += "neu: " + pfad + " (" + wert + ")\n";
  return text;
}
