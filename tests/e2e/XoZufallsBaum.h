// Random folder trees and list files for round trips (rename, then undo),
// drawn from one seed, and an exact picture of a tree to compare with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

struct TZufallsOptionen {
  // Names that differ only in letter case in one folder (not under Wine,
  // which cannot tell them apart).
  bool GrossKleinPaare = true;
  // Only names that Windows can hold: none ends in a blank or a dot. (Else
  // names such as "a - " come up, which Linux holds.)
  bool WindowsNamen = false;
  // Roughly how many entries the tree gets.
  int Eintraege = 40;
  int Tiefe = 3;
  // Symbolic links put into random folders of the finished tree: to the
  // folder itself, its parent, the top, another folder, a file, the folder
  // that holds the tree, or nothing.
  int Links = 0;
};

// A list file as text lines "S ..." / "E ...", and the bytes of the file in
// the encoding drawn for it.
struct TZufallsListe {
  std::vector<std::string> Zeilen;  // UTF-8
  std::string Bytes;
  std::string Art;  // "UTF-16", "UTF-8", "RTF"
};

// Builds a random tree below wurzel (which must exist and be empty): nested
// folders, names with umlauts, characters outside Latin-1 (also outside the
// BMP), blanks, dots and leading dots, names that collide after the
// replacements, read-only files. Returns the names used, for the list.
std::vector<std::string> BaueZufallsBaum(std::mt19937& zufall, const std::filesystem::path& wurzel,
                                         const TZufallsOptionen& optionen);

// A random valid list file whose search strings mostly come from the names.
TZufallsListe BaueZufallsListe(std::mt19937& zufall, const std::vector<std::string>& namen);

// Every entry below the folder by relative path: kind, content, permission
// bits and the DOS attributes that Wine keeps in an extended attribute (a
// leading dot counts as hidden). Without mitVersteckt the hidden flag is
// left out: Wine shows every name with a leading dot as hidden, so an entry
// renamed to such a name and back comes back with the hidden flag set.
using TBaumBild = std::map<std::string, std::string>;
TBaumBild BaumBild(const std::filesystem::path& wurzel, bool mitVersteckt = true);

// The differences of two pictures, one line each; empty when equal.
std::string BaumUnterschiede(const TBaumBild& vorher, const TBaumBild& nachher);
