// The pattern matcher on any pattern and name (the first byte says where the
// pattern ends), compared with a plain reading of the pattern language that
// matches by dynamic programming instead of backtracking.
#include <bitset>
#include <vector>

#include "XoFuzzHilfen.h"
#include "rename/XoMuster.h"
#include "system/XoHilfen.h"

namespace {

// One step of a parsed pattern. Zeichen counts for Einzeln alone, Mitglieder and Umgekehrt for
// Menge alone; Stern stands for any number of characters, none included.
struct TRefElement {
  enum TArt { Einzeln, Beliebig, Menge, Stern } Art = Einzeln;
  char16_t Zeichen = 0;
  std::bitset<256> Mitglieder;
  bool Umgekehrt = false;
};

TRefElement Element(TRefElement::TArt art, char16_t zeichen = 0) {
  TRefElement e;
  e.Art = art;
  e.Zeichen = zeichen;
  return e;
}

// The elements of the pattern; false when it is invalid.
bool RefLies(std::u16string_view p, std::vector<TRefElement>& elemente) {
  int sternfolgen = 0;
  for (size_t i = 0; i < p.size();) {
    if (p[i] == u'*') {
      if (++sternfolgen > 30) return false;
      elemente.push_back(Element(TRefElement::Stern));
      for (++i; i < p.size() && (p[i] == u'*' || p[i] == u'?');) ++i;
    } else if (p[i] == u'?') {
      elemente.push_back(Element(TRefElement::Beliebig));
      ++i;
    } else if (p[i] == u'[') {
      size_t ende = p.find(u']', i + 1);
      if (ende == std::u16string_view::npos) return false;
      TRefElement e = Element(TRefElement::Menge);
      size_t k = i + 1;
      if (k < ende && p[k] == u'!') e.Umgekehrt = true, ++k;
      // The last member is the start of a range. It is -1 at first and after a character above
      // 255, and a '-' met then makes the pattern invalid.
      int letztes = -1;
      for (; k < ende; ++k) {
        if (p[k] != u'-') {
          char16_t c = UpCaseAscii(p[k]);
          letztes = c <= 255 ? c : -1;
          if (letztes >= 0) e.Mitglieder.set(c);
        } else if (letztes < 0) {
          return false;
        } else if (k + 1 < ende) {
          // "[a-c]" has letztes = 65 and sets 65 to 67. letztes stays at 65, so "[a-c-e]" goes on
          // to set 65 to 69. A '-' right before the bracket gets no branch and adds nothing.
          for (int c = letztes; c <= UpCaseAscii(p[k + 1]) && c <= 255; ++c) e.Mitglieder.set(c);
          ++k;
        }
      }
      // "[]" and "[!]" end here, as does a set with only characters above 255.
      if (e.Mitglieder.none()) return false;
      elemente.push_back(e);
      i = ende + 1;
    } else {
      elemente.push_back(Element(TRefElement::Einzeln, UpCaseAscii(p[i])));
      ++i;
    }
  }
  return true;
}

bool RefPasstZeichen(const TRefElement& e, char16_t c) {
  char16_t g = UpCaseAscii(c);
  if (e.Art == TRefElement::Einzeln) return g == e.Zeichen;
  // A character above 255 is in no set, so only a negated one takes it.
  if (e.Art == TRefElement::Menge) return (g <= 255 && e.Mitglieder.test(g)) != e.Umgekehrt;
  return true;
}

// kann[j]: the elements so far can take exactly the first j characters.
bool RefPasst(const std::vector<TRefElement>& elemente, std::u16string_view name) {
  std::vector<char> kann(name.size() + 1, 0);
  kann[0] = 1;
  for (const auto& e : elemente) {
    std::vector<char> neu(name.size() + 1, 0);
    for (size_t j = 0; j <= name.size(); ++j) {
      // A star takes nothing (kann[j]) or one character more (neu[j - 1]), so j must rise. For
      // "a*" on "AB", kann goes from 1,0,0 to 0,1,0 and then to 0,1,1.
      if (e.Art == TRefElement::Stern)
        neu[j] = kann[j] || (j > 0 && neu[j - 1]);
      else
        neu[j] = j > 0 && kann[j - 1] && RefPasstZeichen(e, name[j - 1]);
    }
    kann.swap(neu);
  }
  return kann[name.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse) {
  if (groesse < 1 || groesse > 2001) return 0;  // the reference is quadratic
  std::u16string text = FuzzText(daten + 1, groesse - 1);
  // The remainder runs from 0 to the text's length, so either part may be empty.
  size_t teil = text.empty() ? 0 : daten[0] % (text.size() + 1);
  std::u16string muster = text.substr(0, teil), name = text.substr(teil);
  std::vector<TRefElement> elemente;
  // "*.*" takes every name, even one without a dot. It is never parsed, and elemente stays empty.
  bool gueltig = muster == u"*.*" || RefLies(muster, elemente);
  try {
    bool passt = TMuster(muster).Passt(name);
    if (!gueltig || passt != (muster == u"*.*" || RefPasst(elemente, name))) __builtin_trap();
  } catch (const EFehler&) {
    if (gueltig) __builtin_trap();
  }
  return 0;
}
