// The wildcard rule that the pattern matcher, the POSIX backend's folder
// listing and the test file system share: "*" takes any run of characters,
// the empty one included, every other element exactly one character.
#pragma once

#include <cstddef>
#include <string_view>

// Does a sequence of elements take up a whole name? istStern(e) tells
// whether element e is a "*"; passt(e, n) whether element e takes the
// name's character n. On a mismatch the last "*" takes one character more
// and the match goes on behind it, so no name costs more than
// elemente * zeichen steps.
template <class TIstStern, class TPasst>
bool PasstMitSternen(size_t elemente, size_t zeichen, TIstStern istStern, TPasst passt) {
  constexpr size_t Keiner = static_cast<size_t>(-1);
  size_t e = 0, n = 0, sternE = Keiner, sternN = 0;
  while (n < zeichen) {
    if (e < elemente && istStern(e)) {
      sternE = e++;
      sternN = n;
    } else if (e < elemente && passt(e, n)) {
      ++e;
      ++n;
    } else if (sternE != Keiner) {
      e = sternE + 1;
      n = ++sternN;
    } else {
      return false;
    }
  }
  while (e < elemente && istStern(e)) ++e;
  return e == elemente;
}

// Does the name hold a "*" or "?"?
inline bool HatPlatzhalter(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// "*" and "?" as a folder listing takes them, nothing else special; ASCII
// letters alike in either case unless grossKleinEgal is false.
bool PasstPlatzhalter(std::u16string_view name, std::u16string_view muster, bool grossKleinEgal = true);
