// Builds the new name of an entry from the pairs of the list file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "system/XoHilfen.h"

class TDateiSystem;

// What the walk knows of the names taken in the folder that it renames in,
// so that numbering asks nothing twice. For a name and its numbered forms
// "base(1).ext", "base(2).ext" ... it keeps the lowest one not known taken
// (0: the name itself). A name is known taken when the system answered so or
// the run moved an entry there; one that the run moved an entry away from is
// free again. Only for systems where a move refused as taken tells the truth
// (IsMoveAntwortWahr); the knowledge holds as long as no other process
// changes the folder. Where names are not exact, a name stands for all its
// spellings: it is kept upper-cased, as the system compares names. Names
// enter only at a collision, so a folder without any costs nothing.
class TBelegteNamen {
 public:
  // genau: names are one only when equal code unit for code unit.
  explicit TBelegteNamen(bool genau = true) : FGenau(genau) {}
  // Are a and b one name, as the system compares names?
  bool IsGleich(std::u16string_view a, std::u16string_view b) const;
  // Of name and its numbered forms, the first not known taken.
  uint64_t Erste(std::u16string_view name) const;
  // The system answered that name is taken.
  void Gemeldet(std::u16string_view name) { Belegt(name, true); }
  // The run moved an entry from alt to neu; istLink: a link, which the
  // builder's question counts as free when its target is missing.
  void Verschoben(std::u16string_view alt, std::u16string_view neu, bool istLink);

 private:
  void Belegt(std::u16string_view name, bool aufnehmen);
  // The name as the keys hold it; upper-cased into puffer where needed.
  std::u16string_view Form(std::u16string_view name, std::u16string& puffer) const;
  std::unordered_map<std::u16string, uint64_t> FErste;  // by base, U+0000, ext
  bool FGenau;
};

// The names of one rename, both without a path.
struct TNamenPaar {
  std::u16string AlterName;
  std::u16string NeuerName;
};

class TNamensBauer {
 public:
  // ersetzListe: checked pairs, search string at even, replacement at odd
  // index; grossKlein: letter case counts in the search.
  TNamensBauer(TStringList ersetzListe, bool grossKlein);

  // The new name of the entry name in ordner (which ends with ""): the
  // pairs applied in order to the name without its extension, a double
  // quote standing for the start and the end of the name; a name taken in
  // ordner is numbered "(1)", "(2)" ... With belegt the name is numbered
  // only as far as the walk knows names taken, and the move answers for the
  // rest; a new name that is the entry's own in another letter case, where
  // case does not count, is left unnumbered for the move to answer.
  TNamenPaar MakeNeuerName(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view name,
                           TBelegteNamen* belegt = nullptr);

 private:
  std::u16string WendePaareAn(std::u16string name);
  void Ersetze(std::u16string& name, std::u16string* gross, size_t k);

  TStringList FErsetz;
  TStringList FGross;  // FErsetz upper-cased, when letter case does not count
  bool FGrossKlein;
  // Working strings kept from name to name: their memory is reused.
  std::u16string FNeu, FNeuGross, FNameGross;
};

// Is the path taken, as a file or as a folder (links followed)? The question
// the builder asks before it numbers a name.
bool IsBelegt(TDateiSystem& fs, std::u16string_view pfad);

// The numbered form n of a name: "base(n).ext"; the name itself for 0.
std::u16string NummerierterName(std::u16string_view name, uint64_t n);
