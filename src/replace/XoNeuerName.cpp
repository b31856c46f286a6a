#include "replace/XoNeuerName.h"

#include <algorithm>
#include <string>

#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"
#include "system/XoHilfen.h"

namespace {

constexpr char16_t Anker = u'"';

// ErsetzListe upper-cased, for matching without regard to case. It is built
// once per content of the list (a run's list never changes during the walk).
class TGrossListe {
 public:
  const TStringList& Fuer(const TStringList& liste) {
    if (liste != FQuelle) {
      FQuelle = liste;
      FGross.clear();
      for (const auto& s : liste) FGross.push_back(UpperCase(s));
    }
    return FGross;
  }

 private:
  TStringList FQuelle, FGross;
};

TGrossListe GrossListe;

// Working strings kept from name to name: the walk builds a new name for
// every entry, and their memory is reused instead of allocated each time.
std::u16string NeuPuffer, NeuGrossPuffer, GrossPuffer;

// One pair applied to the working name. Without regard to case the search
// runs in gross, the upper-cased working name, which is kept up to date with
// the upper-cased replacement (upper-casing maps each code unit on its own).
void Ersetze(std::u16string& name, std::u16string* gross, const std::u16string& suche,
             const std::u16string& ersatz, const std::u16string* ersatzGross) {
  const std::u16string& scan = gross ? *gross : name;
  if (suche.empty() || scan.find(suche) == std::u16string::npos) return;
  std::u16string& neu = NeuPuffer;
  std::u16string& neuGross = NeuGrossPuffer;
  neu.clear();
  neuGross.clear();
  size_t pos = 0;
  while (pos < scan.size()) {
    size_t treffer = scan.find(suche, pos);
    if (treffer == std::u16string::npos) treffer = scan.size();
    neu.append(name, pos, treffer - pos);
    if (gross) neuGross.append(scan, pos, treffer - pos);
    if (treffer == scan.size()) break;
    neu += ersatz;
    if (gross) neuGross += *ersatzGross;
    pos = treffer + suche.size();
  }
  name.swap(neu);
  if (gross) gross->swap(neuGross);
}

std::u16string WendePaareAn(std::u16string name) {
  if (!ErsetzListe) return name;
  const TStringList& liste = *ErsetzListe;
  const TStringList* gross = GrossKlein ? nullptr : &GrossListe.Fuer(liste);
  std::u16string& nameGross = GrossPuffer;
  if (gross) {
    nameGross.assign(name);
    ProzessSystem().UpperCase(nameGross);
  }
  for (size_t k = 0; k + 1 < liste.size(); k += 2) {
    if (gross)
      Ersetze(name, &nameGross, (*gross)[k], liste[k + 1], &(*gross)[k + 1]);
    else
      Ersetze(name, nullptr, liste[k], liste[k + 1], nullptr);
  }
  return name;
}

// Taken as a file or as a folder (links followed).
bool IstBelegt(std::u16string_view pfad) { return DateiSystem().GetAttribute(pfad, true) != -1; }

bool Existiert(std::u16string_view ordner, std::u16string_view name) {
  std::u16string pfad;
  pfad.reserve(ordner.size() + name.size());
  pfad.append(ordner).append(name);
  return IstBelegt(pfad);
}

// The first of "base(1).ext", "base(2).ext" ... that is free in the folder.
// Each candidate is written into the same path: a folder full of taken
// names asks for many.
std::u16string Nummeriere(std::u16string_view ordner, std::u16string_view name) {
  std::u16string ext = ExtractFileExt(name);
  std::u16string pfad(ordner);
  pfad.append(name, 0, name.size() - ext.size()).append(1, u'(');
  const size_t stamm = pfad.size();
  for (uint64_t n = 1;; ++n) {
    std::string ziffern = std::to_string(n);
    pfad.resize(stamm);
    pfad.append(ziffern.begin(), ziffern.end()).append(1, u')').append(ext);
    if (!IstBelegt(pfad)) return pfad.substr(ordner.size());
  }
}

}  // namespace

void MakeNeuerName(std::u16string_view ordner, std::u16string_view name) {
  // Everything is built in locals first: name may be AlterName or NeuerName itself.
  std::u16string alt(name);
  std::u16string ext = ExtractFileExt(alt);
  std::u16string arbeit;
  arbeit.reserve(alt.size() + 16);
  arbeit.append(1, Anker).append(alt, 0, alt.size() - ext.size()).append(1, Anker);
  arbeit = WendePaareAn(std::move(arbeit));
  std::erase(arbeit, Anker);
  std::u16string neu = std::move(arbeit.append(ext));
  if (neu != alt && Existiert(ordner, neu)) neu = Nummeriere(ordner, neu);
  AlterName = std::move(alt);
  NeuerName = std::move(neu);
}
