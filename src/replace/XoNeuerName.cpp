#include "replace/XoNeuerName.h"

#include <algorithm>
#include <string>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "system/XoHilfen.h"

namespace {

constexpr char16_t Anker = u'"';

bool Existiert(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view name) {
  std::u16string pfad;
  pfad.reserve(ordner.size() + name.size());
  pfad.append(ordner).append(name);
  return IsBelegt(fs, pfad);
}

// Does the new name differ from the old in letter case alone, and so, on a
// system whose names ignore case, name the entry itself? Then the entry does
// not take its new name from itself.
bool IsNurSchreibung(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view alt,
                     std::u16string_view neu) {
  if (alt.size() != neu.size()) return false;
  std::u16string a(alt), n(neu);
  ProzessSystem().UpperCase(a);
  ProzessSystem().UpperCase(n);
  if (a != n) return false;
  std::u16string pfad(ordner);
  TOder<TDateiIdentitaet> von = fs.GetIdentitaet(pfad.append(alt), false);
  pfad.resize(ordner.size());
  TOder<TDateiIdentitaet> zu = fs.GetIdentitaet(pfad.append(neu), false);
  return von && zu && *von == *zu;
}

void HaengeNummerAn(std::u16string& text, uint64_t n) {
  const std::string ziffern = std::to_string(n);
  text.append(1, u'(').append(ziffern.begin(), ziffern.end()).append(1, u')');
}

// The first of "base(1).ext", "base(2).ext" ... that is free in the folder.
// Each candidate is written into the same path: a folder full of taken
// names asks for many.
std::u16string Nummeriere(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view name) {
  std::u16string ext = ExtractFileExt(name);
  std::u16string pfad(ordner);
  pfad.append(name, 0, name.size() - ext.size());
  const size_t stamm = pfad.size();
  for (uint64_t n = 1;; ++n) {
    pfad.resize(stamm);
    HaengeNummerAn(pfad, n);
    pfad.append(ext);
    if (!IsBelegt(fs, pfad)) return pfad.substr(ordner.size());
  }
}

// The ways to read a name as a numbered form: as the name itself (0), and,
// when its base ends in "(n)" as numbering writes it, as form n of the name
// without it. key: base, U+0000, ext.
struct TLesart {
  std::u16string Schluessel;
  uint64_t Nummer;
};

std::u16string Schluessel(std::u16string_view basis, std::u16string_view ext) {
  std::u16string s(basis);
  return s.append(1, u'\0').append(ext);
}

int Lesarten(std::u16string_view name, TLesart (&lesarten)[2]) {
  const std::u16string ext = ExtractFileExt(name);
  const std::u16string_view basis = name.substr(0, name.size() - ext.size());
  lesarten[0] = {Schluessel(basis, ext), 0};
  const size_t auf = basis.rfind(u'(');
  if (auf == std::u16string_view::npos || !basis.ends_with(u')')) return 1;
  const std::u16string_view ziffern = basis.substr(auf + 1, basis.size() - auf - 2);
  if (ziffern.empty() || ziffern.size() > 19 || ziffern[0] == u'0') return 1;
  uint64_t n = 0;
  for (char16_t c : ziffern) {
    if (c < u'0' || c > u'9') return 1;
    n = n * 10 + (c - u'0');
  }
  lesarten[1] = {Schluessel(basis.substr(0, auf), ext), n};
  return 2;
}

}  // namespace

std::u16string NummerierterName(std::u16string_view name, uint64_t n) {
  if (n == 0) return std::u16string(name);
  const std::u16string ext = ExtractFileExt(name);
  std::u16string neu(name.substr(0, name.size() - ext.size()));
  HaengeNummerAn(neu, n);
  return neu.append(ext);
}

std::u16string_view TBelegteNamen::Form(std::u16string_view name, std::u16string& puffer) const {
  if (FGenau) return name;
  puffer.assign(name);
  ProzessSystem().UpperCase(puffer);
  return puffer;
}

bool TBelegteNamen::IsGleich(std::u16string_view a, std::u16string_view b) const {
  if (FGenau || a.size() != b.size()) return a == b;
  std::u16string pa, pb;
  return Form(a, pa) == Form(b, pb);
}

uint64_t TBelegteNamen::Erste(std::u16string_view name) const {
  if (FErste.empty()) return 0;
  std::u16string puffer;
  TLesart l[2];
  Lesarten(Form(name, puffer), l);
  auto it = FErste.find(l[0].Schluessel);
  return it == FErste.end() ? 0 : it->second;
}

void TBelegteNamen::Belegt(std::u16string_view name, bool aufnehmen) {
  if (FErste.empty() && !aufnehmen) return;
  std::u16string puffer;
  TLesart l[2];
  const int n = Lesarten(Form(name, puffer), l);
  for (int i = 0; i < n; ++i) {
    auto it = FErste.find(l[i].Schluessel);
    if (it == FErste.end() && aufnehmen && l[i].Nummer == 0) it = FErste.emplace(l[i].Schluessel, 0).first;
    if (it != FErste.end() && it->second == l[i].Nummer) ++it->second;
  }
}

void TBelegteNamen::Verschoben(std::u16string_view alt, std::u16string_view neu, bool istLink) {
  if (FErste.empty()) return;
  std::u16string puffer;
  TLesart l[2];
  const int n = Lesarten(Form(alt, puffer), l);
  for (int i = 0; i < n; ++i) {
    auto it = FErste.find(l[i].Schluessel);
    if (it != FErste.end() && it->second > l[i].Nummer) it->second = l[i].Nummer;
  }
  if (!istLink) Belegt(neu, false);
}

bool IsBelegt(TDateiSystem& fs, std::u16string_view pfad) { return bool(fs.GetAttribute(pfad, true)); }

TNamensBauer::TNamensBauer(TStringList ersetzListe, bool grossKlein)
    : FErsetz(std::move(ersetzListe)), FGrossKlein(grossKlein) {
  if (!FGrossKlein)
    for (const auto& s : FErsetz) FGross.push_back(UpperCase(s));
}

// Pair k applied to the working name. Without regard to case the search
// runs in gross, the upper-cased working name, which is kept up to date with
// the upper-cased replacement (upper-casing maps each code unit on its own).
void TNamensBauer::Ersetze(std::u16string& name, std::u16string* gross, size_t k) {
  const std::u16string& suche = gross ? FGross[k] : FErsetz[k];
  const std::u16string& ersatz = FErsetz[k + 1];
  const std::u16string& scan = gross ? *gross : name;
  size_t treffer = suche.empty() ? std::u16string::npos : scan.find(suche);
  if (treffer == std::u16string::npos) return;
  FNeu.clear();
  FNeuGross.clear();
  size_t pos = 0;
  do {
    FNeu.append(name, pos, treffer - pos).append(ersatz);
    if (gross) FNeuGross.append(scan, pos, treffer - pos).append(FGross[k + 1]);
    pos = treffer + suche.size();
  } while ((treffer = scan.find(suche, pos)) != std::u16string::npos);
  FNeu.append(name, pos);
  if (gross) FNeuGross.append(scan, pos);
  name.swap(FNeu);
  if (gross) gross->swap(FNeuGross);
}

std::u16string TNamensBauer::WendePaareAn(std::u16string name) {
  std::u16string* gross = FGrossKlein ? nullptr : &FNameGross;
  if (gross) {
    gross->assign(name);
    ProzessSystem().UpperCase(*gross);
  }
  for (size_t k = 0; k + 1 < FErsetz.size(); k += 2) Ersetze(name, gross, k);
  return name;
}

TNamenPaar TNamensBauer::MakeNeuerName(TDateiSystem& fs, std::u16string_view ordner, std::u16string_view name,
                                       TBelegteNamen* belegt) {
  TNamenPaar paar{std::u16string(name), {}};
  const std::u16string& alt = paar.AlterName;
  std::u16string ext = ExtractFileExt(alt);
  std::u16string arbeit;
  arbeit.reserve(alt.size() + 16);
  arbeit.append(1, Anker).append(alt, 0, alt.size() - ext.size()).append(1, Anker);
  arbeit = WendePaareAn(std::move(arbeit));
  std::erase(arbeit, Anker);
  std::u16string& neu = paar.NeuerName = std::move(arbeit.append(ext));
  if (IsGleicheEinheiten(neu, alt)) return paar;
  if (belegt) {
    // The entry's own name in another spelling: the move renames the entry,
    // or answers that another holds it (a folder that tells case apart).
    if (belegt->IsGleich(neu, alt)) return paar;
    const uint64_t erste = belegt->Erste(neu);
    if (erste == 0) return paar;  // the name itself, tested just above
    std::u16string form = NummerierterName(neu, erste);
    if (belegt->IsGleich(form, alt)) {  // taken by the entry itself
      belegt->Gemeldet(alt);
      form = NummerierterName(neu, belegt->Erste(neu));
    }
    neu = std::move(form);
  } else if (Existiert(fs, ordner, neu) && !IsNurSchreibung(fs, ordner, alt, neu)) {
    neu = Nummeriere(fs, ordner, neu);
  }
  return paar;
}
