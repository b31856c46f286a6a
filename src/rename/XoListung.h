// One folder's listing as the walk keeps it until the folder's renames are
// done: each entry's name and attribute flags, packed. A million entries take
// about 34 MB here; as a vector of entries they took about 110 MB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/XoPlatform.h"

class TListung {
 public:
  // Adds the entry's name and flags.
  void Neu(const TVerzeichnisEintrag& e);
  size_t Anzahl() const { return FEintraege.size(); }
  uint32_t Attribute(size_t i) const { return FEintraege[i].Attribute; }
  // The name of entry i, into name (whose memory is reused).
  void Name(size_t i, std::u16string& name) const;
  void Leeren();

 private:
  struct TEintrag {
    uint32_t Ort;  // block number << OrtBits | place in the block
    uint32_t Attribute;
  };
  static constexpr unsigned OrtBits = 20;

  // The names, each followed by a NUL, in blocks that never move; the first
  // ones small, so that a small folder costs little.
  std::vector<std::unique_ptr<char[]>> FBloecke;
  size_t FFrei = 0, FGroesse = 0;  // of the last block
  std::deque<TEintrag> FEintraege;
  std::string FPuffer;
};
