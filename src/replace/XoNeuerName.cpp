#include "XoNeuerName.h"

#include <algorithm>
#include <string>

#include "../platform/XoPlatform.h"
#include "../program/XoLaufdaten.h"
#include "../system/XoHilfen.h"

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

// One pair applied to the working name. Without regard to case the search
// runs in gross, the upper-cased working name, which is kept up to date with
// the upper-cased replacement (upper-casing maps each code unit on its own).
void Ersetze(std::u16string& name, std::u16string* gross, const std::u16string& suche,
             const std::u16string& ersatz, const std::u16string* ersatzGross) {
  const std::u16string& scan = gross ? *gross : name;
  if (suche.empty() || scan.find(suche) == std::u16string::npos) return;
  std::u16string neu, neuGross;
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
  name = std::move(neu);
  if (gross) *gross = std::move(neuGross);
}

std::u16string WendePaareAn(std::u16string name) {
  if (!ErsetzListe) return name;
  const TStringList& liste = *ErsetzListe;
  const TStringList* gross = GrossKlein ? nullptr : &GrossListe.Fuer(liste);
  std::u16string nameGross = gross ? UpperCase(name) : std::u16string();
  for (size_t k = 0; k + 1 < liste.size(); k += 2) {
    if (gross)
      Ersetze(name, &nameGross, (*gross)[k], liste[k + 1], &(*gross)[k + 1]);
    else
      Ersetze(name, nullptr, liste[k], liste[k + 1], nullptr);
  }
  return name;
}

// Taken as a file or as a folder (links followed).
bool Existiert(std::u16string_view ordner, std::u16string_view name) {
  std::u16string pfad(ordner);
  pfad += name;
  return System().GetAttribute(pfad, true) != -1;
}

// The first of "base(1).ext", "base(2).ext" ... that is free in the folder.
std::u16string Nummeriere(std::u16string_view ordner, std::u16string_view name) {
  std::u16string basis = RemoveFileExt(name), ext = ExtractFileExt(name);
  for (uint64_t n = 1;; ++n) {
    std::string ziffern = std::to_string(n);
    std::u16string kandidat = basis + u"(" + std::u16string(ziffern.begin(), ziffern.end()) + u")" + ext;
    if (!Existiert(ordner, kandidat)) return kandidat;
  }
}

}  // namespace

void MakeNeuerName(std::u16string_view ordner, std::u16string_view name) {
  // Everything is built in locals first: name may be AlterName or NeuerName itself.
  std::u16string alt(name);
  std::u16string arbeit = WendePaareAn(Anker + RemoveFileExt(alt) + Anker);
  std::erase(arbeit, Anker);
  std::u16string neu = arbeit + ExtractFileExt(alt);
  if (neu != alt && Existiert(ordner, neu)) neu = Nummeriere(ordner, neu);
  AlterName = std::move(alt);
  NeuerName = std::move(neu);
}
