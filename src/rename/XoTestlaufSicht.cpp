/*
 * Answers file system calls as if the noted moves had taken place. A path of the view is first
 * turned into the real path by Echt, or by EchterOrdner for its folder part, and DateiZiel is then
 * asked about that. MoveEintrag changes only FOrdner, which holds for each real folder the names
 * that left and the entries that came in; Finde reads both, and ListEintraege filters and extends
 * the real listing with them. File moves sit packed in TTestlaufDateien, which Vergiss empties
 * when another folder is listed.
 */
#include "rename/XoTestlaufSicht.h"

#include <algorithm>

#include "system/XoHilfen.h"

namespace {
// Characters that no Windows name may hold; both backends refuse a move to
// such a name.
bool IsVerbotenImNamen(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\' || c == u'|' ||
         c == u'?' || c == u'*';
}

// The folder part (up to and including the last "\") and the name.
size_t NamensAnfang(std::u16string_view pfad) {
  // For "C:\a\b.txt" the last "\" is at 4, so the name starts at 5. A result of 0 means that the
  // path has no folder part, and callers test for it.
  size_t p = pfad.rfind(u'\\');
  return p == std::u16string_view::npos ? 0 : p + 1;
}
}  // namespace

TTestlaufDateien::TTestlaufDateien(bool genau, THash hash) : FGenau(genau), FHash(hash) {}

// Swapping with empty containers gives the memory back, where clear() on a vector would keep its
// capacity. FLetzteAnfang has to be reset too, as its offset points into the blocks just freed.
void TTestlaufDateien::Clear() {
  std::vector<std::unique_ptr<char[]>>().swap(FBloecke);
  std::deque<TWeg>().swap(FWeg);
  std::deque<TNeu>().swap(FNeu);
  FWegTafel = {};
  FNeuTafel = {};
  std::vector<std::u16string>().swap(FHerkunft);
  FEnde = 0;
  FWegZahl = FNeuZahl = 0;
  FLetzteAnfang = Geloescht;
}

uint32_t TTestlaufDateien::HashVon(std::u16string_view schluessel) const {
  if (FHash) return FHash(schluessel);
  uint32_t h = 2166136261u;
  for (char16_t c : schluessel) h = (h ^ c) * 16777619u;
  // The multiplications carry low bits upwards only; this folds the high half back down before the
  // last one spreads it again.
  h ^= h >> 16;  // the table takes the high bits
  h *= 0x85ebca6bu;
  return h;
}

// Surrogates are encoded singly, three bytes each, and not joined to a pair. U+00E4 becomes C3 A4:
// 0xC0 | 3, then 0x80 | 0x24.
void TTestlaufDateien::Kodiere(std::u16string_view text, std::string& bytes) {
  bytes.clear();
  for (char16_t c : text) {
    if (c < 0x80) {
      bytes += char(c);
    } else if (c < 0x800) {
      bytes += char(0xC0 | c >> 6);
      bytes += char(0x80 | (c & 0x3F));
    } else {
      bytes += char(0xE0 | c >> 12);
      bytes += char(0x80 | (c >> 6 & 0x3F));
      bytes += char(0x80 | (c & 0x3F));
    }
  }
}

// Reads only what Kodiere wrote: the lead byte alone decides how many bytes follow, with no check
// of the end. C3 A4 gives 3 << 6 | 0x24 = 0xE4. The reserve suffices because each unit took at
// least one byte.
std::u16string TTestlaufDateien::Dekodiert(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      text += char16_t(b);
      i += 1;
    } else if (b < 0xE0) {
      text += char16_t((b & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
      i += 2;
    } else {
      text += char16_t((b & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
      i += 3;
    }
  }
  return text;
}

// Returns the offset at which Text finds the entry again. Since an entry lies within one block,
// Text can hand out a view of it, and blocks stay where they are when more are added.
uint32_t TTestlaufDateien::Anhaengen(std::string_view text) {
  const size_t gesamt = text.size() + (text.size() < 0x80 ? 1 : 2);
  // A name never crosses the end of a block.
  if (FEnde / BlockLaenge < FBloecke.size() && FEnde % BlockLaenge + gesamt > BlockLaenge)
    FEnde = (FEnde / BlockLaenge + 1) * BlockLaenge;
  // Reached for the first text and whenever FEnde stands at the start of a block not yet there.
  if (FEnde / BlockLaenge == FBloecke.size()) FBloecke.emplace_back(new char[BlockLaenge]);
  const uint32_t anfang = FEnde;
  char* p = FBloecke[anfang / BlockLaenge].get() + anfang % BlockLaenge;
  // A length of 200 is stored as 0x80 | 72 and then 1; Text reads 72 | 1 << 7 = 200. Two bytes
  // hold lengths up to 32767.
  if (text.size() < 0x80) {
    *p++ = char(text.size());
  } else {
    *p++ = char(0x80 | (text.size() & 0x7F));
    *p++ = char(text.size() >> 7);
  }
  std::copy(text.begin(), text.end(), p);
  FEnde += static_cast<uint32_t>(gesamt);
  return anfang;
}

// The hashes are compared first, so that texts are read only for likely matches. The stored text
// has the original spelling, not the key: where case does not count it must be decoded and
// upper-cased before it can equal the key.
bool TTestlaufDateien::Gleich(uint32_t anfang, uint32_t hash, std::u16string_view schluessel,
                              std::string_view kodiert, uint32_t h) const {
  if (anfang == Geloescht || hash != h) return false;
  const std::string_view text = Text(anfang);
  if (FGenau) return text == kodiert;
  std::u16string k = Dekodiert(text);
  ProzessSystem().UpperCase(k);
  return k == schluessel;
}

// Linear probing from the slot of the hash. An erased slot is stepped over, because the record
// sought may have been placed behind it; only a free slot ends the search. Einfuegen keeps some
// slots free, without which a search for an absent key would not end. The pointer returned holds
// until the table is rebuilt.
template <typename S>
const uint32_t* TTestlaufDateien::Suche(const TTafel& tafel, const std::deque<S>& saetze,
                                        std::u16string_view schluessel, uint32_t h) const {
  if (tafel.Plaetze.empty()) return nullptr;
  std::string kodiert;
  if (FGenau) Kodiere(schluessel, kodiert);
  const size_t n = tafel.Plaetze.size();
  for (size_t i = Platz(h, n);; i = i + 1 == n ? 0 : i + 1) {
    const uint32_t p = tafel.Plaetze[i];
    if (p == 0) return nullptr;
    if (p != Geloescht) {
      const S& s = saetze[p - 1];
      if (Gleich(s.Anfang, s.Hash, schluessel, kodiert, h)) return &tafel.Plaetze[i];
    }
  }
}

// The record must already be in saetze, as its hash is read from there. With 16 slots and 12 in
// use, the next insert finds 13 * 5 = 65 > 64 and rebuilds; 12 live records give 13 * 5 / 3 = 21
// slots.
template <typename S>
void TTestlaufDateien::Einfuegen(TTafel& tafel, const std::deque<S>& saetze, uint32_t nummer) {
  // At most four fifths of the slots in use (erased ones included); a new
  // table is about three fifths full.
  if ((tafel.Belegt + 1) * 5 > tafel.Plaetze.size() * 4) {
    size_t lebend = 0;
    for (uint32_t p : tafel.Plaetze) lebend += p != 0 && p != Geloescht;
    const size_t groesse = std::max<size_t>(16, (lebend + 1) * 5 / 3);
    std::vector<uint32_t> alt(groesse, 0);
    alt.swap(tafel.Plaetze);
    // The inserts below count the live records again; erased slots are dropped on the way. The new
    // table is large enough that they do not start another rebuild.
    tafel.Belegt = 0;
    for (uint32_t p : alt)
      if (p != 0 && p != Geloescht) Einfuegen(tafel, saetze, p - 1);
  }
  const size_t n = tafel.Plaetze.size();
  size_t i = Platz(saetze[nummer].Hash, n);
  while (tafel.Plaetze[i] != 0 && tafel.Plaetze[i] != Geloescht) i = i + 1 == n ? 0 : i + 1;
  // A reused erased slot is already counted in Belegt.
  if (tafel.Plaetze[i] == 0) ++tafel.Belegt;
  tafel.Plaetze[i] = nummer + 1;
}

bool TTestlaufDateien::IsWeg(std::u16string_view schluessel) const {
  return FWegZahl && Suche(FWegTafel, FWeg, schluessel, HashVon(schluessel));
}

// The name is kept in its original spelling, so that SetNeu can share the text for the same file.
// A key already noted is left as it is.
void TTestlaufDateien::SetWeg(std::u16string_view name, std::u16string_view schluessel) {
  const uint32_t h = HashVon(schluessel);
  if (Suche(FWegTafel, FWeg, schluessel, h)) return;
  std::string bytes;
  Kodiere(name, bytes);
  FLetzteAnfang = Anhaengen(bytes);
  FWeg.push_back({FLetzteAnfang, h});
  Einfuegen(FWegTafel, FWeg, static_cast<uint32_t>(FWeg.size() - 1));
  ++FWegZahl;
}

// Record and slot are only marked as erased. Removing the record would shift the numbers that
// other slots hold, and a freed slot would cut the probe chain for records behind it.
bool TTestlaufDateien::EraseWeg(std::u16string_view schluessel) {
  const uint32_t* p = FWegZahl ? Suche(FWegTafel, FWeg, schluessel, HashVon(schluessel)) : nullptr;
  if (!p) return false;
  FWeg[*p - 1].Anfang = Geloescht;
  *const_cast<uint32_t*>(p) = Geloescht;
  --FWegZahl;
  return true;
}

// EchterOrdner in the result is a view into FHerkunft: use it before the next SetNeu, which may
// move those strings, or Clear.
bool TTestlaufDateien::FindNeu(std::u16string_view schluessel, TZugang& zugang) const {
  const uint32_t* p = FNeuZahl ? Suche(FNeuTafel, FNeu, schluessel, HashVon(schluessel)) : nullptr;
  if (!p) return false;
  const TNeu& n = FNeu[*p - 1];
  zugang = {Dekodiert(Text(n.Anfang)), FHerkunft[n.Herkunft], Dekodiert(Text(n.EchtAnfang))};
  return true;
}

bool TTestlaufDateien::EraseNeu(std::u16string_view schluessel) {
  const uint32_t* p = FNeuZahl ? Suche(FNeuTafel, FNeu, schluessel, HashVon(schluessel)) : nullptr;
  if (!p) return false;
  TNeu& n = FNeu[*p - 1];
  n.Anfang = Geloescht;
  // The entry moves on, most likely into this folder again.
  FLetzteAnfang = n.EchtAnfang;
  *const_cast<uint32_t*>(p) = Geloescht;
  --FNeuZahl;
  return true;
}

void TTestlaufDateien::SetNeu(std::u16string_view name, std::u16string_view schluessel,
                              std::u16string_view echterOrdner, std::u16string_view echterName) {
  // One record per key: Einfuegen does not look for an older one, and ForEachNeu would list both.
  EraseNeu(schluessel);
  TNeu n;
  n.Hash = HashVon(schluessel);
  std::string bytes;
  Kodiere(echterName, bytes);
  // When a.txt becomes b.txt, SetWeg has just stored "a.txt", so the real name needs no second
  // copy. The text is compared because the last one may belong to another file.
  n.EchtAnfang = FLetzteAnfang != Geloescht && Text(FLetzteAnfang) == bytes ? FLetzteAnfang : Anhaengen(bytes);
  if (name == echterName) {
    n.Anfang = n.EchtAnfang;
  } else {
    Kodiere(name, bytes);
    n.Anfang = Anhaengen(bytes);
  }
  size_t herkunft = FHerkunft.size();
  // Moves in a row mostly share their real folder, so the last one is tried before the search
  // through all. A folder not found yields the size of the list and is appended.
  if (herkunft && FHerkunft.back() == echterOrdner) --herkunft;
  else
    herkunft = std::find(FHerkunft.begin(), FHerkunft.end(), echterOrdner) - FHerkunft.begin();
  if (herkunft == FHerkunft.size()) FHerkunft.emplace_back(echterOrdner);
  n.Herkunft = static_cast<uint32_t>(herkunft);
  FNeu.push_back(n);
  Einfuegen(FNeuTafel, FNeu, static_cast<uint32_t>(FNeu.size() - 1));
  ++FNeuZahl;
}

TTestlaufSicht::TTestlaufSicht(TDateiSystem& echt) : TDateiWeiterleitung(echt), FGenau(echt.IsNamenGenau()) {}

// Also applied to whole real paths, which gives the keys of FOrdner.
std::u16string TTestlaufSicht::Schluessel(std::u16string_view name) const {
  std::u16string s(name);
  if (!FGenau) ProzessSystem().UpperCase(s);
  return s;
}

// Resolves part by part from the left, looking up each name among the moves of the real folder
// reached so far. After C:\A was moved to C:\B, "C:\B\" goes from "C:\" to the noted entry B,
// whose real path is "C:\A", and ends as "C:\A\"; "C:\A\" itself fails, as A is marked as moved
// away.
bool TTestlaufSicht::EchterOrdner(std::u16string_view ordner, std::u16string& echt, std::u16string& schluessel) {
  if (FLetzterGilt && ordner == FLetzterOrdner) {
    echt = FLetzterEcht;
    schluessel = FLetzterSchluessel;
    return true;
  }
  echt.clear();
  schluessel.clear();
  for (size_t i = 0; i < ordner.size();) {
    size_t ende = ordner.find(u'\\', i);
    if (ende == std::u16string_view::npos) ende = ordner.size();
    const std::u16string_view teil = ordner.substr(i, ende - i);
    const std::u16string k = Schluessel(teil);
    bool ersetzt = false;
    if (auto rec = FOrdner.find(schluessel); rec != FOrdner.end()) {
      std::u16string neu;
      const TFund fund = Finde(rec->second, k, neu);
      if (fund == TFund::Weg) return false;
      if (fund == TFund::Neu) {
        echt = std::move(neu);
        // The key must follow the real path, not the spelling in the view: the moves inside a
        // renamed folder are filed under its real path.
        schluessel = Schluessel(echt);
        ersetzt = true;
      }
    }
    if (!ersetzt) {
      echt.append(teil);
      schluessel.append(k);
    }
    if (ende < ordner.size()) {
      echt += u'\\';
      schluessel += u'\\';
    }
    i = ende + 1;
  }
  // Only a path that was resolved is remembered. File moves leave it valid; MoveEintrag drops it
  // when a folder moves.
  FLetzterOrdner = ordner;
  FLetzterEcht = echt;
  FLetzterSchluessel = schluessel;
  FLetzterGilt = true;
  return true;
}

bool TTestlaufSicht::Echt(std::u16string_view pfad, std::u16string& echt, uint32_t* fehler) {
  if (FOrdner.empty()) {
    echt = pfad;
    return true;
  }
  // A folder path with its final "\": the folder itself.
  size_t ende = pfad.size();
  while (ende > 0 && pfad[ende - 1] == u'\\') --ende;
  const std::u16string_view rest = pfad.substr(ende);
  pfad = pfad.substr(0, ende);
  const size_t anfang = NamensAnfang(pfad);
  // A bare name, or a drive such as "C:\" without its final "\", has no parent in which a move
  // could be noted, so it stays as it is.
  if (anfang == 0) {
    echt = pfad;
    echt.append(rest);
    return true;
  }
  std::u16string schluessel;
  if (!EchterOrdner(pfad.substr(0, anfang), echt, schluessel)) {
    if (fehler) *fehler = WinFehler::PathNotFound;
    return false;
  }
  const std::u16string_view name = pfad.substr(anfang);
  // The name itself is looked up apart from its folder, because a missing last name is reported
  // differently from a missing folder on the way.
  auto rec = FOrdner.find(schluessel);
  if (rec != FOrdner.end()) {
    std::u16string neu;
    const TFund fund = Finde(rec->second, Schluessel(name), neu);
    if (fund == TFund::Neu) {
      echt = std::move(neu);
      echt.append(rest);
      return true;
    }
    if (fund == TFund::Weg) {
      if (fehler) *fehler = rest.empty() ? WinFehler::FileNotFound : WinFehler::PathNotFound;
      return false;
    }
  }
  echt.append(name).append(rest);
  return true;
}

// Entries moved in are tried before names moved away, since a name can be both: after a to x and b
// to a, the name a is marked as gone and yet means the real b. Files give their real path in two
// pieces, folders in one.
TTestlaufSicht::TFund TTestlaufSicht::Finde(TOrdner& o, std::u16string_view schluessel, std::u16string& echt) const {
  if (!o.Neu.empty())
    if (auto z = o.Neu.find(std::u16string(schluessel)); z != o.Neu.end()) {
      echt = z->second.Echt;
      return TFund::Neu;
    }
  TTestlaufDateien::TZugang z;
  if (o.Dateien.FindNeu(schluessel, z)) {
    echt.assign(z.EchterOrdner).append(z.EchterName);
    return TFund::Neu;
  }
  return (!o.Weg.empty() && o.Weg.count(std::u16string(schluessel))) || o.Dateien.IsWeg(schluessel) ? TFund::Weg
                                                                                                   : TFund::Echt;
}

// Creates the record on first use. References to records survive later inserts into an
// unordered_map, so MoveEintrag may hold two at once.
TTestlaufSicht::TOrdner& TTestlaufSicht::Ordner(const std::u16string& schluessel) {
  return FOrdner.try_emplace(schluessel, FGenau).first->second;
}

TOder<uint32_t> TTestlaufSicht::GetAttribute(std::u16string_view pfad, bool linkFolgen) {
  std::u16string echt;
  uint32_t fehler = 0;
  if (!Echt(pfad, echt, &fehler)) return Fehlschlag(fehler);
  return DateiZiel.GetAttribute(echt, linkFolgen);
}

TErgebnis TTestlaufSicht::SetAttribute(std::u16string_view, uint32_t) { return Fehlschlag(WinFehler::AccessDenied); }

bool TTestlaufSicht::CanOpen(std::u16string_view pfad) {
  std::u16string echt;
  return Echt(pfad, echt) && DateiZiel.CanOpen(echt);
}

// FMitDateien can name a folder more than once, so a record may already be gone when its key turns
// up again. A record with folder moves stays, as paths below those folders still need it to
// resolve.
void TTestlaufSicht::Vergiss(std::u16string_view ausser) {
  for (const auto& k : FMitDateien) {
    if (k == ausser) continue;
    auto rec = FOrdner.find(k);
    if (rec == FOrdner.end()) continue;
    TOrdner& o = rec->second;
    o.Dateien.Clear();
    if (o.Weg.empty() && o.Neu.empty()) FOrdner.erase(rec);
  }
  std::erase_if(FMitDateien, [&](const std::u16string& k) { return k != ausser; });
}

TErgebnis TTestlaufSicht::ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) {
  const size_t anfang = NamensAnfang(suchpfad);
  std::u16string echt, schluessel;
  if (anfang == 0 || !EchterOrdner(suchpfad.substr(0, anfang), echt, schluessel))
    return anfang == 0 ? DateiZiel.ListEintraege(suchpfad, nimm) : TErgebnis(Fehlschlag(WinFehler::PathNotFound));
  // Comes before the lookup below because it can erase records; the one for this folder is spared.
  Vergiss(schluessel);
  const std::u16string_view muster = suchpfad.substr(anfang);
  auto rec = FOrdner.find(schluessel);
  echt.append(muster);
  if (rec == FOrdner.end()) return DateiZiel.ListEintraege(echt, nimm);
  const TOrdner& o = rec->second;
  TErgebnis e = DateiZiel.ListEintraege(echt, [&](const TVerzeichnisEintrag& eintrag) {
    if (IsPunktName(eintrag.Name)) return nimm(eintrag);
    const std::u16string k = Schluessel(eintrag.Name);
    // Checking the names moved away is enough: a move onto a name still in use is refused, so a
    // real entry hidden by a newcomer is itself marked as moved.
    if (!o.Weg.count(k) && !o.Dateien.IsWeg(k)) nimm(eintrag);
  });
  // A folder that lists no entry gets those moved into it; a listing that
  // failed otherwise stays failed.
  if ((muster != u"*" && muster != u"*.*") || (!e && e.Fehler() != WinFehler::FileNotFound)) return e;
  TVerzeichnisEintrag eintrag;
  // The attributes come from the real place, and an entry that cannot be read there is left out.
  // nimm must not move entries into this folder meanwhile, as both loops walk its live records.
  // One entry delivered turns FileNotFound into success.
  for (const auto& [k, z] : o.Neu) {
    TOder<uint32_t> a = DateiZiel.GetAttribute(z.Echt, false);
    if (!a) continue;
    eintrag.Name = z.Name.empty() ? k : z.Name;
    eintrag.Attribute = *a;
    nimm(eintrag);
    e = {};
  }
  std::u16string pfad;
  o.Dateien.ForEachNeu([&](const TTestlaufDateien::TZugang& z) {
    pfad.assign(z.EchterOrdner).append(z.EchterName);
    TOder<uint32_t> a = DateiZiel.GetAttribute(pfad, false);
    if (!a) return;
    eintrag.Name = z.Name;
    eintrag.Attribute = *a;
    nimm(eintrag);
    e = {};
  });
  return e;
}

// All refusals come before the first change to the records, so a failed move leaves the view as it
// was. The entry itself is examined, not the target of a link.
TErgebnis TTestlaufSicht::MoveEintrag(std::u16string_view alt, std::u16string_view neu) {
  const size_t anfangNeu = NamensAnfang(neu), anfangAlt = NamensAnfang(alt);
  const std::u16string_view neuerName = neu.substr(anfangNeu), alterName = alt.substr(anfangAlt);
  for (char16_t c : neuerName)
    if (IsVerbotenImNamen(c)) return Fehlschlag(WinFehler::InvalidName);
  if (neuerName.empty() || anfangNeu == 0 || anfangAlt == 0) return Fehlschlag(WinFehler::InvalidName);
  std::u16string echtAlt, echtZiel, ordnerAlt, ordnerNeu, schluesselAlt, schluesselNeu;
  uint32_t fehler = 0;
  if (!Echt(alt, echtAlt, &fehler)) return Fehlschlag(fehler);
  TOder<uint32_t> attribute = DateiZiel.GetAttribute(echtAlt, false);
  if (!attribute) return Fehlschlag(attribute.Fehler());
  const bool istOrdner = (*attribute & faDirectory) != 0;
  // The folder is also checked on the real system, because EchterOrdner fails only for folders
  // moved away and not for ones that never existed.
  if (!EchterOrdner(alt.substr(0, anfangAlt), ordnerAlt, schluesselAlt) ||
      !EchterOrdner(neu.substr(0, anfangNeu), ordnerNeu, schluesselNeu) || !DateiZiel.GetAttribute(ordnerNeu, true))
    return Fehlschlag(WinFehler::PathNotFound);
  // The new path is taken unless by the entry itself (a name that differs in
  // letter case alone, where that does not count). Such a name is another
  // entry's where a folder holds both spellings, as the system finds.
  if (Echt(neu, echtZiel) && DateiZiel.GetAttribute(echtZiel, false) &&
      (Schluessel(echtZiel) != Schluessel(echtAlt) || !IsSelbesEchtes(echtAlt, echtZiel)))
    return Fehlschlag(WinFehler::AlreadyExists);

  TOrdner& von = Ordner(schluesselAlt);
  const std::u16string kAlt = Schluessel(alterName);
  // An entry that was moved before has its real name marked already. For a to b to c, the second
  // step drops b and notes c for the real a; marking b as gone would be wrong, since no real b
  // left.
  const bool warNeu = von.Neu.erase(kAlt) + von.Dateien.EraseNeu(kAlt);
  if (!warNeu) {
    if (istOrdner)
      von.Weg[kAlt] = true;
    else
      von.Dateien.SetWeg(alterName, kAlt);
  }
  // May be the same record as von, for a rename within one folder; the old name was therefore
  // taken out first.
  TOrdner& nach = Ordner(schluesselNeu);
  const std::u16string kNeu = Schluessel(neuerName);
  // Compares the real path with target folder plus new name, without joining them. After a to b
  // and b to a, neither a mark nor an entry is left, and the real listing shows the file again.
  if (echtAlt.size() == ordnerNeu.size() + neuerName.size() && echtAlt.starts_with(ordnerNeu) &&
      echtAlt.ends_with(neuerName)) {
    // back in its real place, by its real name
    nach.Weg.erase(kNeu);
    nach.Dateien.EraseWeg(kNeu);
  } else if (istOrdner) {
    // A key is held either by the folder map or by the file table; the other one is cleared here
    // and in the branch below.
    nach.Dateien.EraseNeu(kNeu);
    // Where case counts, the key already is the name, so the empty string saves a copy.
    nach.Neu[kNeu] = {FGenau ? std::u16string() : std::u16string(neuerName), std::move(echtAlt)};
  } else {
    nach.Neu.erase(kNeu);
    const std::u16string_view e(echtAlt);
    const size_t a = NamensAnfang(e);
    nach.Dateien.SetNeu(neuerName, kNeu, e.substr(0, a), e.substr(a));
  }
  if (istOrdner) {
    FLetzterGilt = false;
  } else {
    // Both folders now hold file records that Vergiss must find. Comparing with the last key only
    // saves some repeats.
    for (const auto* k : {&schluesselAlt, &schluesselNeu})
      if (FMitDateien.empty() || FMitDateien.back() != *k) FMitDateien.push_back(*k);
  }
  return {};
}

// If either identity cannot be read the answer is no, and MoveEintrag then treats the new name as
// taken.
bool TTestlaufSicht::IsSelbesEchtes(const std::u16string& a, const std::u16string& b) {
  if (a == b) return true;
  TOder<TDateiIdentitaet> x = DateiZiel.GetIdentitaet(a, false), y = DateiZiel.GetIdentitaet(b, false);
  return x && y && *x == *y;
}

// Only the folder of the new path is resolved; the new name is kept as given. A path that does not
// resolve is passed on unchanged, which leaves the answer to the real system.
bool TTestlaufSicht::CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) {
  std::u16string echtAlt, ordnerNeu, schluessel;
  if (!Echt(alt, echtAlt)) echtAlt = alt;
  const size_t anfang = NamensAnfang(neu);
  if (EchterOrdner(neu.substr(0, anfang), ordnerNeu, schluessel))
    ordnerNeu.append(neu.substr(anfang));
  else
    ordnerNeu = neu;
  return DateiZiel.CanMoveEintrag(echtAlt, ordnerNeu);
}

TErgebnis TTestlaufSicht::DeleteDatei(std::u16string_view) { return Fehlschlag(WinFehler::AccessDenied); }

TOder<std::unique_ptr<TLeseDatei>> TTestlaufSicht::OpenLeseDatei(std::u16string_view pfad) {
  std::u16string echt;
  uint32_t fehler = 0;
  if (!Echt(pfad, echt, &fehler)) return Fehlschlag(fehler);
  return DateiZiel.OpenLeseDatei(echt);
}

// Holding a file takes write access and may create it: never in a preview.
TOder<std::unique_ptr<THalteDatei>> TTestlaufSicht::OpenDateiExklusiv(std::u16string_view) {
  return Fehlschlag(WinFehler::AccessDenied);
}

TOder<std::unique_ptr<THalteDatei>> TTestlaufSicht::CreateDateiExklusiv(std::u16string_view, std::string_view) {
  return Fehlschlag(WinFehler::AccessDenied);
}

TErgebnis TTestlaufSicht::ErstelleEigenenOrdner(std::u16string_view) { return Fehlschlag(WinFehler::AccessDenied); }

TOder<bool> TTestlaufSicht::IsDateiGehalten(std::u16string_view pfad) {
  std::u16string echt;
  uint32_t fehler = 0;
  if (!Echt(pfad, echt, &fehler)) return Fehlschlag(fehler);
  return DateiZiel.IsDateiGehalten(echt);
}

TOder<TDateiIdentitaet> TTestlaufSicht::GetIdentitaet(std::u16string_view pfad, bool linkFolgen) {
  std::u16string echt;
  uint32_t fehler = 0;
  if (!Echt(pfad, echt, &fehler)) return Fehlschlag(fehler);
  return DateiZiel.GetIdentitaet(echt, linkFolgen);
}

// Counts notes, not renames: a to b in one folder adds 2, one for the name that left and one for
// the entry that came in. Going on from b to c keeps it at 2, and moving back to a makes it 0.
size_t TTestlaufSicht::Moves() const {
  size_t n = 0;
  for (const auto& [k, o] : FOrdner) n += o.Weg.size() + o.Neu.size() + o.Dateien.Zahl();
  return n;
}
