// The name pattern language of Indatei: "*", "?", sets in brackets, ASCII
// letters alike in either case, "*.*" for every name.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

// A pattern read once and tested against many names.
class TMuster {
 public:
  // Reads the pattern; an invalid one is remembered, not raised, so that the
  // error comes with the first name tested.
  explicit TMuster(std::u16string_view muster);
  bool IsGueltig() const { return FGueltig; }
  // Raises EFehler when the pattern is invalid.
  bool Passt(std::u16string_view name) const;

 private:
  enum class TArt { Zeichen, Beliebig, Menge, Stern };
  struct TElement {
    TArt Art;
    char16_t Zeichen;  // TArt::Zeichen: the character, ASCII letters upper-cased
    size_t Menge;      // TArt::Menge: index into FMengen
  };
  struct TMenge {
    std::bitset<256> Mitglieder;  // a to z held as A to Z
    bool Umgekehrt = false;
  };

  bool Lies(std::u16string_view muster);
  bool LiesMenge(std::u16string_view muster, size_t& i);
  bool PasstElement(const TElement& e, char16_t c) const;

  std::u16string FText;
  bool FAlles = false;  // "*.*"
  bool FGueltig = true;
  std::vector<TElement> FElemente;
  std::vector<TMenge> FMengen;
};
