#include "rename/XoTestlaufSicht.h"

namespace {
// Characters that no Windows name may hold; both backends refuse a move to
// such a name.
bool IsVerbotenImNamen(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'\\' || c == u'|' ||
         c == u'?' || c == u'*';
}

bool IsPunktName(std::u16string_view name) { return name == u"." || name == u".."; }

// The folder part (up to and including the last "\") and the name.
size_t NamensAnfang(std::u16string_view pfad) {
  size_t p = pfad.rfind(u'\\');
  return p == std::u16string_view::npos ? 0 : p + 1;
}
}  // namespace

TTestlaufSicht::TTestlaufSicht(TDateiSystem& echt) : TDateiWeiterleitung(echt), FGenau(echt.IsNamenGenau()) {}

std::u16string TTestlaufSicht::Schluessel(std::u16string_view name) const {
  std::u16string s(name);
  if (!FGenau) ProzessSystem().UpperCase(s);
  return s;
}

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
      if (auto z = rec->second.Neu.find(k); z != rec->second.Neu.end()) {
        echt = z->second.Echt;
        schluessel = Schluessel(echt);
        ersetzt = true;
      } else if (rec->second.Weg.count(k)) {
        return false;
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
  auto rec = FOrdner.find(schluessel);
  if (rec != FOrdner.end()) {
    const std::u16string k = Schluessel(name);
    if (auto z = rec->second.Neu.find(k); z != rec->second.Neu.end()) {
      echt = z->second.Echt;
      echt.append(rest);
      return true;
    }
    if (rec->second.Weg.count(k)) {
      if (fehler) *fehler = rest.empty() ? WinFehler::FileNotFound : WinFehler::PathNotFound;
      return false;
    }
  }
  echt.append(name).append(rest);
  return true;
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

void TTestlaufSicht::Vergiss(std::u16string_view ausser) {
  for (const auto& k : FMitDateien) {
    if (k == ausser) continue;
    auto rec = FOrdner.find(k);
    if (rec == FOrdner.end()) continue;
    TOrdner& o = rec->second;
    std::erase_if(o.Weg, [](const auto& w) { return !w.second; });
    std::erase_if(o.Neu, [](const auto& n) { return !n.second.IstOrdner; });
    if (o.Weg.empty() && o.Neu.empty()) FOrdner.erase(rec);
  }
  std::erase_if(FMitDateien, [&](const std::u16string& k) { return k != ausser; });
}

TErgebnis TTestlaufSicht::ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) {
  const size_t anfang = NamensAnfang(suchpfad);
  std::u16string echt, schluessel;
  if (anfang == 0 || !EchterOrdner(suchpfad.substr(0, anfang), echt, schluessel))
    return anfang == 0 ? DateiZiel.ListEintraege(suchpfad, nimm) : TErgebnis(Fehlschlag(WinFehler::PathNotFound));
  Vergiss(schluessel);
  const std::u16string_view muster = suchpfad.substr(anfang);
  auto rec = FOrdner.find(schluessel);
  echt.append(muster);
  if (rec == FOrdner.end()) return DateiZiel.ListEintraege(echt, nimm);
  const TOrdner& o = rec->second;
  TErgebnis e = DateiZiel.ListEintraege(echt, [&](const TVerzeichnisEintrag& eintrag) {
    if (IsPunktName(eintrag.Name) || !o.Weg.count(Schluessel(eintrag.Name))) nimm(eintrag);
  });
  if (muster != u"*" && muster != u"*.*") return e;
  TVerzeichnisEintrag eintrag;
  for (const auto& [k, z] : o.Neu) {
    TOder<uint32_t> a = DateiZiel.GetAttribute(z.Echt, false);
    if (!a) continue;
    eintrag.Name = z.Name.empty() ? k : z.Name;
    eintrag.Attribute = *a;
    nimm(eintrag);
    e = {};
  }
  return e;
}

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
  if (!EchterOrdner(alt.substr(0, anfangAlt), ordnerAlt, schluesselAlt) ||
      !EchterOrdner(neu.substr(0, anfangNeu), ordnerNeu, schluesselNeu) || !DateiZiel.GetAttribute(ordnerNeu, true))
    return Fehlschlag(WinFehler::PathNotFound);
  // The new path is taken unless by the entry itself (a name that differs in
  // letter case alone, where that does not count).
  if (Echt(neu, echtZiel) && DateiZiel.GetAttribute(echtZiel, false) && Schluessel(echtZiel) != Schluessel(echtAlt))
    return Fehlschlag(WinFehler::AlreadyExists);

  TOrdner& von = FOrdner[schluesselAlt];
  const std::u16string kAlt = Schluessel(alterName);
  if (!von.Neu.erase(kAlt)) von.Weg[kAlt] = istOrdner;
  TOrdner& nach = FOrdner[schluesselNeu];
  const std::u16string kNeu = Schluessel(neuerName);
  if (echtAlt.size() == ordnerNeu.size() + neuerName.size() && echtAlt.starts_with(ordnerNeu) &&
      echtAlt.ends_with(neuerName)) {
    nach.Weg.erase(kNeu);  // back in its real place, by its real name
  } else {
    nach.Neu[kNeu] = {FGenau ? std::u16string() : std::u16string(neuerName), std::move(echtAlt), istOrdner};
  }
  if (istOrdner) {
    FLetzterGilt = false;
  } else {
    for (const auto* k : {&schluesselAlt, &schluesselNeu})
      if (FMitDateien.empty() || FMitDateien.back() != *k) FMitDateien.push_back(*k);
  }
  return {};
}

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

size_t TTestlaufSicht::Moves() const {
  size_t n = 0;
  for (const auto& [k, o] : FOrdner) n += o.Weg.size() + o.Neu.size();
  return n;
}
