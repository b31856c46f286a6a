#include "rename/XoUndoOrdner.h"

#include <algorithm>
#include <random>

#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "system/XoHilfen.h"

namespace {
uint64_t NeueSaat() {
  std::random_device zufall;
  return (uint64_t(zufall()) << 32 | zufall()) | 1;
}

template <typename T>
void Freigeben(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
}  // namespace

TUndoOrdner::TUndoOrdner(TDateiSystem& fs, THash hash)
    : FFs(fs), FHash(hash), FSaat(hash ? 0 : NeueSaat()), FGenau(fs.IsNamenGenau()) {}

std::u16string TUndoOrdner::Schluessel(std::u16string_view name) const {
  std::u16string s(name);
  if (!FGenau) ProzessSystem().UpperCase(s);
  return s;
}

uint64_t TUndoOrdner::HashVon(std::u16string_view name) const {
  if (!FGenau) return HashVonSchluessel(Schluessel(name));
  return HashVonSchluessel(name);
}

uint64_t TUndoOrdner::HashVonSchluessel(std::u16string_view schluessel) const {
  if (FHash) return FHash(schluessel);
  uint64_t h = FSaat;
  for (char16_t c : schluessel) h = (h ^ c) * 0x100000001B3u;
  // Mixed so that the top 32 bits depend on every code unit.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 33);
}

void TUndoOrdner::Leeren() {
  FOrdner.clear();
  FZeilen = 0;
  FGelistet = false;
  FListeGut = false;
  Freigeben(FOrdnerHashes);
  Freigeben(FFrageHashes);
  FGeaendert.clear();
}

// A link is asked: its kind is its target's. A listing that fails leaves
// every entry to be asked.
void TUndoOrdner::Liste() {
  FGelistet = true;
  // A plain file is kept by no hash: its name is not hashed either. No line
  // names "." or "..", and a folder of files then needs no hash at all.
  TErgebnis e = FFs.ListEintraege(FOrdner + u"*", [this](const TVerzeichnisEintrag& eintrag) {
    if (IsPunktName(eintrag.Name)) return;
    if (eintrag.Attribute & faReparsePoint)
      FFrageHashes.push_back(HashVon(eintrag.Name));
    else if (eintrag.Attribute & faDirectory)
      FOrdnerHashes.push_back(HashVon(eintrag.Name));
  });
  if (!e) {
    Freigeben(FOrdnerHashes);
    Freigeben(FFrageHashes);
    return;
  }
  std::sort(FOrdnerHashes.begin(), FOrdnerHashes.end());
  std::sort(FFrageHashes.begin(), FFrageHashes.end());
  FListeGut = true;
}

TEintragsArt TUndoOrdner::Suche(std::u16string_view name) const {
  if (!FGeaendert.empty()) {
    auto g = FGeaendert.find(Schluessel(name));
    if (g != FGeaendert.end()) return g->second;
  }
  if (!FListeGut) return TEintragsArt::Unbekannt;
  // A folder of plain files alone needs no hash of the name.
  if (FFrageHashes.empty() && FOrdnerHashes.empty()) return TEintragsArt::Datei;
  const uint64_t h = HashVon(name);
  if (std::binary_search(FFrageHashes.begin(), FFrageHashes.end(), h)) return TEintragsArt::Unbekannt;
  if (std::binary_search(FOrdnerHashes.begin(), FOrdnerHashes.end(), h)) return TEintragsArt::Ordner;
  return TEintragsArt::Datei;
}

TEintragsArt TUndoOrdner::Art(std::u16string_view ordner, std::u16string_view name) {
  if (!IsGleicheEinheiten(ordner, FOrdner)) {
    Leeren();
    FOrdner.assign(ordner);
  }
  if (!FGelistet) {
    if (++FZeilen <= Abfragen) return TEintragsArt::Unbekannt;
    Liste();
  }
  return Suche(name);
}

// The new name is not struck out: a line that names it once more finds it
// gone when it moves it. The old name needs a note only where the tables
// tell another kind; where they tell nothing, the entry is asked.
void TUndoOrdner::Verschoben(std::u16string_view ordner, std::u16string_view neu, std::u16string_view alt,
                             TEintragsArt art) {
  // A folder moved back: a listing made under its new path, of it or below
  // it, names nothing any more.
  if (art != TEintragsArt::Datei && FOrdner.size() > ordner.size() + neu.size() && BeginntMitEinheiten(FOrdner, ordner) &&
      std::u16string_view(FOrdner).substr(ordner.size()).starts_with(neu) &&
      FOrdner[ordner.size() + neu.size()] == u'\\') {
    Leeren();
    return;
  }
  if (!FGelistet || !IsGleicheEinheiten(ordner, FOrdner)) return;
  const TEintragsArt jetzt = Suche(alt);
  if (jetzt != TEintragsArt::Unbekannt && jetzt != art) FGeaendert[Schluessel(alt)] = art;
}
