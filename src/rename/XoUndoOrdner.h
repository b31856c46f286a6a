// What the undo knows of the entries of the folder whose lines it takes:
// their kinds from one listing of the folder, so that a line needs no
// status query of its entry. The lines of one folder come together, so only
// the current folder is kept, and compactly, for a million entries: only
// the folders and the entries that only a query can answer (links), by
// 64-bit hashes of their names (seeded per run, so that names chosen to
// collide cannot be made ahead). Any other name is taken for "a file, if it
// is there": a name that has gone since makes its move fail, and the undo
// then asks as it does without a listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDateiSystem;

enum class TEintragsArt : uint8_t { Unbekannt, Datei, Ordner };

class TUndoOrdner {
 public:
  // The hash of a name's key; for tests that need names whose hashes
  // collide.
  using THash = uint64_t (*)(std::u16string_view name);
  // The first lines of a folder go by their entries' own queries; the folder
  // is listed when more of its lines follow, so that a log that renamed a
  // few entries in a huge folder never lists it.
  static constexpr int Abfragen = 4;

  explicit TUndoOrdner(TDateiSystem& fs, THash hash = nullptr);

  // The kind of the entry name in the folder ordner (a full path ending in
  // "\"), as far as the listing tells; Unbekannt: ask the entry. A folder
  // other than the last one asked about drops what was known.
  TEintragsArt Art(std::u16string_view ordner, std::u16string_view name);
  // After the entry of the kind art was moved from ordner + neu to ordner +
  // alt: the old name takes its kind.
  void Verschoben(std::u16string_view ordner, std::u16string_view neu, std::u16string_view alt, TEintragsArt art);

 private:
  void Leeren();
  void Liste();
  TEintragsArt Suche(std::u16string_view name) const;
  // The name as the system compares names: upper-cased where letter case
  // does not count.
  std::u16string Schluessel(std::u16string_view name) const;
  uint64_t HashVon(std::u16string_view name) const;
  uint64_t HashVonSchluessel(std::u16string_view schluessel) const;

  TDateiSystem& FFs;
  const THash FHash;
  const uint64_t FSaat;  // of the hash: names chosen to collide cannot be made ahead
  const bool FGenau;     // names are equal only code unit for code unit
  std::u16string FOrdner;
  int FZeilen = 0;  // lines of the folder so far
  bool FGelistet = false;
  bool FListeGut = false;  // the listing succeeded: its tables hold
  std::vector<uint64_t> FOrdnerHashes, FFrageHashes;  // sorted
  // Names (as keys) whose kind the undo's own moves changed from what the
  // tables say.
  std::unordered_map<std::u16string, TEintragsArt> FGeaendert;
};
