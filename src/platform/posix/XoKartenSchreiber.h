// The appends of a held file through a shared mapping of it instead of a
// write(2) each: the bytes are stored into the file's pages, which belong
// to the file and survive the death of the process.
//
// The file grows in chunks of Stueck bytes, each reserved with fallocate
// before anything is stored into it, so that a full disk shows as a failed
// reservation and never as a fault on a store. A write is published in one
// aligned store: its bytes after the first unit (two bytes at an even
// offset) go first, the first unit last; the bytes beyond the logical end
// are always zero, so that a reader who stops at the first U+0000 never sees
// part of a write. A cut back zeroes the first unit of what goes first, then
// the rest. A killed process leaves the file at a chunk's end, with zeros
// after its logical end.
//
// Where the file system cannot reserve (or the mapping fails) the file goes
// by write(2) from then on, cut back to its logical length. A store that
// faults (someone cut the file under the mapping) fails its write, and every
// later one: the process lives on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/XoOder.h"

class TKartenSchreiber {
 public:
  static constexpr uint64_t Stueck = uint64_t(1) << 20;

  // fd: a plain file open for reading and writing, its offset at its end;
  // the mapping starts with the first write.
  explicit TKartenSchreiber(int fd) : FFd(fd) {}
  ~TKartenSchreiber();
  TKartenSchreiber(const TKartenSchreiber&) = delete;
  TKartenSchreiber& operator=(const TKartenSchreiber&) = delete;

  // Appends the bytes at the logical end. nullopt: the file goes by
  // write(2), its offset at its end (from the start, or from now on).
  std::optional<TErgebnis> Schreibe(std::string_view bytes);
  // Cuts the logical length back (or zero-extends it). nullopt: by
  // ftruncate, as the file goes by write(2).
  std::optional<TErgebnis> Kuerze(uint64_t laenge);
  // The logical length while the file is mapped (nullopt by write(2)).
  std::optional<uint64_t> Laenge() const;
  // Unmaps and cuts the file to its logical length; from then on it goes
  // by write(2). 0 or the errno of the cut.
  int Beende();

 private:
  enum class TArt : uint8_t { Offen, Karte, Direkt };
  bool Beginne();
  std::optional<TErgebnis> Reserviere(uint64_t bis);
  bool Bilde(uint64_t ab, uint64_t bis);
  void Entbilde();
  std::optional<TErgebnis> Ausweichen();
  TErgebnis Gestoert();
  char* Ort(uint64_t pos) const { return FKarte + (pos - FKarteAb); }

  int FFd;
  TArt FArt = TArt::Offen;
  bool FGestoert = false;     // a store faulted: nothing more is stored
  uint64_t FLaenge = 0;       // logical
  uint64_t FReserviert = 0;   // the file's size as reserved
  char* FKarte = nullptr;     // the mapped chunks [FKarteAb, FKarteAb + FKarteLaenge)
  uint64_t FKarteAb = 0, FKarteLaenge = 0;
};
