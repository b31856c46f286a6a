#include "rename/XoMuster.h"

#include "platform/XoPlatzhalter.h"
#include "system/XoHilfen.h"

namespace {
// More wildcard runs than this make a pattern invalid.
constexpr int MaxSternfolgen = 30;
}  // namespace

TMuster::TMuster(std::u16string_view muster) : FText(muster) {
  if (muster == u"*.*")
    FAlles = true;
  else
    FGueltig = Lies(muster);
}

// Turns the pattern into elements. A wildcard run ("*" and every "*" or "?"
// directly behind it) becomes one Stern element.
bool TMuster::Lies(std::u16string_view muster) {
  int sternfolgen = 0;
  for (size_t i = 0; i < muster.size(); ++i) {
    char16_t c = muster[i];
    if (c == u'*') {
      while (i + 1 < muster.size() && (muster[i + 1] == u'*' || muster[i + 1] == u'?')) ++i;
      if (++sternfolgen > MaxSternfolgen) return false;
      FElemente.push_back({TArt::Stern, 0, 0});
    } else if (c == u'?') {
      FElemente.push_back({TArt::Beliebig, 0, 0});
    } else if (c == u'[') {
      if (!LiesMenge(muster, i)) return false;
    } else {
      FElemente.push_back({TArt::Zeichen, UpCaseAscii(c), 0});
    }
  }
  return true;
}

// Reads the set that begins at muster[i] ("["); leaves i on its "]".
// A "-" adds the range from the last member written singly up to the
// character after it. Characters above 255 are never members.
bool TMuster::LiesMenge(std::u16string_view muster, size_t& i) {
  TMenge menge;
  ++i;
  if (i < muster.size() && muster[i] == u'!') {
    menge.Umgekehrt = true;
    ++i;
  }
  int letztes = -1;  // the last member written singly
  for (; i < muster.size() && muster[i] != u']'; ++i) {
    if (muster[i] != u'-') {
      char16_t c = UpCaseAscii(muster[i]);
      letztes = c <= 255 ? c : -1;
      if (letztes >= 0) menge.Mitglieder.set(c);
      continue;
    }
    if (letztes < 0) return false;
    if (i + 1 >= muster.size() || muster[i + 1] == u']') continue;  // "-" at the end adds nothing
    int bis = UpCaseAscii(muster[++i]);
    for (int k = letztes; k <= bis && k <= 255; ++k) menge.Mitglieder.set(k);
  }
  if (i >= muster.size() || menge.Mitglieder.none()) return false;
  FElemente.push_back({TArt::Menge, 0, FMengen.size()});
  FMengen.push_back(menge);
  return true;
}

bool TMuster::PasstElement(const TElement& e, char16_t c) const {
  switch (e.Art) {
    case TArt::Zeichen:
      return UpCaseAscii(c) == e.Zeichen;
    case TArt::Menge: {
      const TMenge& m = FMengen[e.Menge];
      char16_t g = UpCaseAscii(c);
      bool drin = g <= 255 && m.Mitglieder.test(g);
      return drin != m.Umgekehrt;
    }
    default:
      return true;
  }
}

// Every element but Stern takes one character.
bool TMuster::Passt(std::u16string_view name) const {
  if (!FGueltig) throw EFehler(u"EMaskException", Format(u"\"%s\" ist keine gültige Maske", {FText}));
  if (FAlles) return true;
  return PasstMitSternen(
      FElemente.size(), name.size(), [&](size_t e) { return FElemente[e].Art == TArt::Stern; },
      [&](size_t e, size_t n) { return PasstElement(FElemente[e], name[n]); });
}

