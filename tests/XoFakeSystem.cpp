#include "XoFakeSystem.h"

#include <algorithm>

#include "platform/XoPlatzhalter.h"
#include "replace/XoTextDatei.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"

struct TFakeSystem::TKnoten {
  std::u16string Name;
  uint32_t Attribute = 0;  // settable flags only
  bool IstOrdner = false;
  bool IstLink = false;
  std::u16string Ziel;  // links: the full path they point to
  std::shared_ptr<std::string> Inhalt = std::make_shared<std::string>();
  TKnoten* Eltern = nullptr;
  std::vector<std::unique_ptr<TKnoten>> Kinder;

  // The flags as the system reports them.
  uint32_t Gelesen() const {
    uint32_t a = Attribute;
    if (IstOrdner) a |= faDirectory;
    if (IstLink) a |= faReparsePoint;
    return a ? a : faNormal;
  }
};

// knoten: the file held by OpenDateiExklusiv, nullptr for others.
class TFakeSystem::TSchreiber : public TSchreibDatei {
 public:
  TSchreiber(TFakeSystem& fs, std::shared_ptr<std::string> inhalt, TKnoten* knoten = nullptr)
      : FFs(fs), FInhalt(std::move(inhalt)), FKnoten(knoten) {
    if (FKnoten) FFs.FGehalten.insert(FKnoten);
  }
  ~TSchreiber() override { FFs.FGehalten.erase(FKnoten); }
  uint32_t Lies(std::string& inhalt) override {
    if (!FKnoten) return WinFehler::NotSupported;
    inhalt = *FInhalt;
    return 0;
  }
  uint32_t Ersetze(std::u16string_view ziel) override {
    ++FFs.Aufrufe.Ersetze;
    if (!FKnoten) return WinFehler::NotSupported;
    TKnoten* ordner = FFs.Finde(ExtractFilePath(ziel), true);
    if (!ordner || !ordner->IstOrdner) return WinFehler::PathNotFound;
    TKnoten* da = FFs.Kind(ordner, ExtractFileName(ziel));
    if (da && (da->IstOrdner || FFs.FGehalten.count(da))) return WinFehler::AccessDenied;
    if (da && da != FKnoten) FFs.Entferne(da);
    auto& alte = FKnoten->Eltern->Kinder;
    auto it = std::find_if(alte.begin(), alte.end(), [&](auto& p) { return p.get() == FKnoten; });
    std::unique_ptr<TKnoten> halter = std::move(*it);
    alte.erase(it);
    halter->Name = ExtractFileName(ziel);
    halter->Eltern = ordner;
    ordner->Kinder.push_back(std::move(halter));
    return 0;
  }
  uint32_t Loesche() override {
    if (!FKnoten) return WinFehler::NotSupported;
    FFs.FGehalten.erase(FKnoten);
    FFs.Entferne(FKnoten);
    FKnoten = nullptr;
    return 0;
  }
  uint32_t Write(std::string_view bytes) override {
    ++FFs.Aufrufe.Write;
    FInhalt->append(bytes);
    return 0;
  }
  uint32_t Truncate(uint64_t laenge) override {
    ++FFs.Aufrufe.Truncate;
    if (laenge < FInhalt->size()) FInhalt->resize(laenge);
    return 0;
  }

 private:
  TFakeSystem& FFs;
  std::shared_ptr<std::string> FInhalt;
  TKnoten* FKnoten;
};

namespace {
struct TPfad {
  char16_t Laufwerk = 0;  // upper-case drive letter, 0 when the path has none
  std::vector<std::u16string> Teile;
};

TPfad Zerlege(std::u16string_view pfad) {
  TPfad p;
  if (pfad.size() >= 2 && pfad[1] == u':') {
    p.Laufwerk = UpCaseAscii(pfad[0]);
    pfad.remove_prefix(2);
  }
  size_t start = 0;
  for (size_t i = 0; i <= pfad.size(); ++i) {
    if (i < pfad.size() && pfad[i] != u'\\' && pfad[i] != u'/') continue;
    std::u16string_view teil = pfad.substr(start, i - start);
    start = i + 1;
    if (teil.empty() || teil == u".") continue;
    if (teil == u"..") {
      if (!p.Teile.empty()) p.Teile.pop_back();
      continue;
    }
    p.Teile.emplace_back(teil);
  }
  return p;
}

bool IsUngueltigerName(std::u16string_view name) {
  for (char16_t c : name)
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return true;
  return name.empty();
}

}  // namespace

TFakeSystem::TFakeSystem() : FVorher(&DateiSystem()) { SetDateiSystem(this); }

TFakeSystem::~TFakeSystem() { SetDateiSystem(FVorher); }

bool TFakeSystem::GleicherName(std::u16string_view a, std::u16string_view b) const {
  return GrossKleinEgal ? SameTextAscii(a, b) : a == b;
}

TFakeSystem::TKnoten* TFakeSystem::Wurzel(char16_t laufwerk, bool anlegen) {
  for (auto& w : FWurzeln)
    if (w->Name[0] == laufwerk) return w.get();
  if (!anlegen) return nullptr;
  auto w = std::make_unique<TKnoten>();
  w->Name = std::u16string(1, laufwerk) + u":";
  w->IstOrdner = true;
  FWurzeln.push_back(std::move(w));
  return FWurzeln.back().get();
}

TFakeSystem::TKnoten* TFakeSystem::Kind(const TKnoten* ordner, std::u16string_view name) const {
  for (auto& k : ordner->Kinder)
    if (GleicherName(k->Name, name)) return k.get();
  return nullptr;
}

TFakeSystem::TKnoten* TFakeSystem::FolgeLink(TKnoten* k, int tiefe) const {
  while (k && k->IstLink) {
    if (++tiefe > 40) return nullptr;
    k = Finde(k->Ziel, false);
  }
  return k;
}

// Walks the path; links on the way are followed, the last one only when asked.
TFakeSystem::TKnoten* TFakeSystem::Finde(std::u16string_view pfad, bool letztenLinkFolgen, uint32_t* fehler) const {
  auto setze = [&](uint32_t f) {
    if (fehler) *fehler = f;
    return nullptr;
  };
  TPfad p = Zerlege(pfad);
  TKnoten* k = const_cast<TFakeSystem*>(this)->Wurzel(p.Laufwerk ? p.Laufwerk : u'C', false);
  if (!k) return setze(WinFehler::PathNotFound);
  for (size_t i = 0; i < p.Teile.size(); ++i) {
    TKnoten* ordner = FolgeLink(k, 0);
    if (!ordner || !ordner->IstOrdner) return setze(WinFehler::PathNotFound);
    k = Kind(ordner, p.Teile[i]);
    if (!k) return setze(i + 1 == p.Teile.size() ? WinFehler::FileNotFound : WinFehler::PathNotFound);
  }
  if (letztenLinkFolgen && k->IstLink) {
    k = FolgeLink(k, 0);
    if (!k) return setze(WinFehler::FileNotFound);
  }
  return k;
}

TFakeSystem::TKnoten* TFakeSystem::Anlegen(std::u16string_view pfad, uint32_t attribute) {
  TPfad p = Zerlege(pfad);
  TKnoten* k = Wurzel(p.Laufwerk ? p.Laufwerk : u'C', true);
  for (size_t i = 0; i < p.Teile.size(); ++i) {
    TKnoten* kind = Kind(k, p.Teile[i]);
    if (!kind) {
      auto neu = std::make_unique<TKnoten>();
      neu->Name = p.Teile[i];
      neu->IstOrdner = true;
      neu->Eltern = k;
      kind = neu.get();
      k->Kinder.push_back(std::move(neu));
    }
    k = kind;
  }
  k->Attribute = attribute & ~(faDirectory | faReparsePoint | faNormal);
  return k;
}

void TFakeSystem::Ordner(std::u16string_view pfad, uint32_t attribute) { Anlegen(pfad, attribute); }

void TFakeSystem::Datei(std::u16string_view pfad, std::string inhalt, uint32_t attribute) {
  TKnoten* k = Anlegen(pfad, attribute);
  k->IstOrdner = false;
  *k->Inhalt = std::move(inhalt);
}

void TFakeSystem::Link(std::u16string_view pfad, std::u16string_view ziel, bool aufOrdner) {
  TKnoten* k = Anlegen(pfad, 0);
  k->IstOrdner = aufOrdner;
  k->IstLink = true;
  k->Ziel = ziel;
}

bool TFakeSystem::Existiert(std::u16string_view pfad) const { return Finde(pfad, false) != nullptr; }

std::string TFakeSystem::Inhalt(std::u16string_view pfad) const {
  TKnoten* k = Finde(pfad, true);
  return k ? *k->Inhalt : std::string();
}

int64_t TFakeSystem::Attribute(std::u16string_view pfad) const {
  TKnoten* k = Finde(pfad, false);
  return k ? int64_t(k->Gelesen()) : -1;
}

std::vector<std::u16string> TFakeSystem::Baum(std::u16string_view ordner) const {
  std::vector<std::u16string> baum;
  std::function<void(const TKnoten*, const std::u16string&)> sammle = [&](const TKnoten* k, const std::u16string& vor) {
    for (auto& kind : k->Kinder) {
      std::u16string rel = vor + kind->Name;
      if (kind->IstLink) {
        baum.push_back(rel + u"@");
      } else if (kind->IstOrdner) {
        baum.push_back(rel + u"\\");
        sammle(kind.get(), rel + u"\\");
      } else {
        baum.push_back(rel);
      }
    }
  };
  if (TKnoten* k = Finde(ordner, true)) sammle(k, u"");
  std::sort(baum.begin(), baum.end());
  return baum;
}

std::vector<std::u16string> TFakeSystem::Namen(std::u16string_view ordner) const {
  std::vector<std::u16string> namen;
  if (TKnoten* k = Finde(ordner, true))
    for (auto& kind : k->Kinder) namen.push_back(kind->Name);
  return namen;
}

std::u16string TFakeSystem::GetFullPath(std::u16string_view pfad, uint32_t& fehler) {
  ++Aufrufe.GetFullPath;
  fehler = 0;
  if (pfad.empty()) {
    fehler = WinFehler::InvalidName;
    return {};
  }
  TPfad p = Zerlege(pfad);
  std::u16string voll(1, p.Laufwerk ? p.Laufwerk : u'C');
  voll += u":";
  for (auto& t : p.Teile) voll += u"\\" + t;
  char16_t letztes = pfad.back();
  if (p.Teile.empty() || letztes == u'\\' || letztes == u'/') voll += u"\\";
  return voll;
}

int64_t TFakeSystem::GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) {
  ++Aufrufe.GetAttribute;
  AttributLesen.push_back(std::u16string(pfad) + (linkFolgen ? u" (Link gefolgt)" : u""));
  TKnoten* k = Finde(pfad, linkFolgen, fehler);
  return k ? int64_t(k->Gelesen()) : -1;
}

bool TFakeSystem::SetAttribute(std::u16string_view pfad, uint32_t attribute) {
  ++Aufrufe.SetAttribute;
  AttributSchreiben.push_back(std::u16string(pfad) + u"=" + IntToStr(attribute));
  TKnoten* k = Finde(pfad, true);
  if (!k) return false;
  k->Attribute = attribute & ~(faDirectory | faReparsePoint | faNormal);
  return true;
}

bool TFakeSystem::CanOpen(std::u16string_view pfad) {
  ++Aufrufe.CanOpen;
  return Finde(pfad, true) != nullptr;
}

bool TFakeSystem::ListEintraegeEinzeln(std::u16string_view suchpfad,
                                       const std::function<void(const TVerzeichnisEintrag&)>& nimm, uint32_t& fehler) {
  ++Aufrufe.ListEintraege;
  std::u16string ordnerPfad = ExtractFilePath(suchpfad);
  std::u16string muster = ExtractFileName(suchpfad);
  TKnoten* ordner = Finde(ordnerPfad, true, &fehler);
  if (!ordner || !ordner->IstOrdner) {
    fehler = WinFehler::PathNotFound;
    return false;
  }
  bool eins = false;
  auto gib = [&](std::u16string_view name, const TKnoten& k) {
    if (!PasstPlatzhalter(name, muster, GrossKleinEgal)) return;
    eins = true;
    nimm({std::u16string(name), k.Gelesen(), int64_t(k.Inhalt->size())});
  };
  if (ordner->Eltern) {
    gib(u".", *ordner);
    gib(u"..", *ordner->Eltern);
  }
  // A copy of the list: what nimm does may change the folder.
  std::vector<TKnoten*> kinder;
  for (auto& k : ordner->Kinder) kinder.push_back(k.get());
  for (TKnoten* k : kinder) gib(k->Name, *k);
  fehler = eins ? 0 : WinFehler::FileNotFound;
  return eins;
}

bool TFakeSystem::MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) {
  ++Aufrufe.MoveEintrag;
  if (VorMove) VorMove(alt, neu);
  auto fehlschlag = [&](uint32_t f) {
    if (fehler) *fehler = f;
    return false;
  };
  TKnoten* k = Finde(alt, false, fehler);
  if (!k || !k->Eltern) return fehlschlag(WinFehler::FileNotFound);
  std::u16string name = ExtractFileName(neu);
  if (IsUngueltigerName(name)) return fehlschlag(WinFehler::InvalidName);
  if (name == u"." || name == u"..") return fehlschlag(WinFehler::AlreadyExists);  // the folder, its parent
  TKnoten* ziel = Finde(ExtractFilePath(neu), true);
  if (!ziel || !ziel->IstOrdner) return fehlschlag(WinFehler::PathNotFound);
  TKnoten* da = Kind(ziel, name);
  if (da && da != k) return fehlschlag(WinFehler::AlreadyExists);
  if (ziel != k->Eltern) {
    auto& alte = k->Eltern->Kinder;
    auto it = std::find_if(alte.begin(), alte.end(), [&](auto& p) { return p.get() == k; });
    std::unique_ptr<TKnoten> halter = std::move(*it);
    alte.erase(it);
    halter->Eltern = ziel;
    ziel->Kinder.push_back(std::move(halter));
  }
  k->Name = name;
  Moves.push_back(std::u16string(alt) + u">" + std::u16string(neu));
  if (NachMove) NachMove(alt, neu);
  return true;
}

bool TFakeSystem::DeleteDatei(std::u16string_view pfad) {
  ++Aufrufe.DeleteDatei;
  TKnoten* k = Finde(pfad, false);
  if (!k || k->IstOrdner || (k->Attribute & faReadOnly) || !k->Eltern) return false;
  auto& kinder = k->Eltern->Kinder;
  kinder.erase(std::find_if(kinder.begin(), kinder.end(), [&](auto& p) { return p.get() == k; }));
  return true;
}

int64_t TFakeSystem::GetLaufwerkGroesse(std::u16string_view wurzel) {
  TPfad p = Zerlege(wurzel);
  return Wurzel(p.Laufwerk ? p.Laufwerk : u'C', false) ? (int64_t(1) << 40) : -1;
}

uint32_t TFakeSystem::ReadDatei(std::u16string_view pfad, std::string& inhalt) {
  ++Aufrufe.ReadDatei;
  uint32_t fehler = 0;
  TKnoten* k = Finde(pfad, true, &fehler);
  if (!k) return fehler;
  if (k->IstOrdner) return WinFehler::AccessDenied;
  inhalt = *k->Inhalt;
  return 0;
}

std::unique_ptr<TLeseDatei> TFakeSystem::OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) {
  // The content as it was at the open: nobody may write the file meanwhile.
  class TLeser : public TLeseDatei {
   public:
    TLeser(TFakeSystem& fs, std::string inhalt) : FFs(fs), FInhalt(std::move(inhalt)) {}
    uint64_t Groesse() override { return FInhalt.size(); }
    uint32_t Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
      bytes.clear();
      FFs.GroessterLeseteil = std::max(FFs.GroessterLeseteil, anzahl);
      ++FFs.Aufrufe.Lies;
      if (offset < FInhalt.size()) bytes = FInhalt.substr(size_t(offset), anzahl);
      return 0;
    }

   private:
    TFakeSystem& FFs;
    std::string FInhalt;
  };
  ++Aufrufe.OpenLeseDatei;
  std::string inhalt;
  --Aufrufe.ReadDatei;  // the same checks, counted as an open
  fehler = ReadDatei(pfad, inhalt);
  return fehler ? nullptr : std::make_unique<TLeser>(*this, std::move(inhalt));
}

std::unique_ptr<TSchreibDatei> TFakeSystem::CreateDatei(std::u16string_view pfad, uint32_t& fehler) {
  ++Aufrufe.CreateDatei;
  fehler = 0;
  TKnoten* k = Finde(pfad, true, &fehler);
  if (k && (k->IstOrdner || (k->Attribute & faReadOnly))) {
    fehler = WinFehler::AccessDenied;
    return nullptr;
  }
  if (!k && !(k = NeueDatei(pfad, fehler))) return nullptr;
  k->Inhalt->clear();
  fehler = 0;
  return std::make_unique<TSchreiber>(*this, k->Inhalt);
}

// A new empty file at the path, in a folder that must exist.
TFakeSystem::TKnoten* TFakeSystem::NeueDatei(std::u16string_view pfad, uint32_t& fehler) {
  TKnoten* ordner = Finde(ExtractFilePath(pfad), true);
  if (!ordner || !ordner->IstOrdner) {
    fehler = WinFehler::PathNotFound;
    return nullptr;
  }
  Datei(pfad, {}, faArchive);
  return Finde(pfad, true);
}

std::unique_ptr<TSchreibDatei> TFakeSystem::OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) {
  ++Aufrufe.OpenDateiExklusiv;
  fehler = 0;
  TKnoten* k = Finde(pfad, true, &fehler);
  if (k && (Gehalten.count(std::u16string(pfad)) || FGehalten.count(k))) {
    fehler = WinFehler::SharingViolation;
    return nullptr;
  }
  if (k && k->IstOrdner) {
    fehler = WinFehler::AccessDenied;
    return nullptr;
  }
  if (!k && !(k = NeueDatei(pfad, fehler))) return nullptr;
  fehler = 0;
  return std::make_unique<TSchreiber>(*this, k->Inhalt, k);
}

bool TFakeSystem::IsDateiGehalten(std::u16string_view pfad) {
  TKnoten* k = Finde(pfad, true);
  return k && (Gehalten.count(std::u16string(pfad)) || FGehalten.count(k));
}

bool TFakeSystem::GetIdentitaet(std::u16string_view pfad, bool linkFolgen, TDateiIdentitaet& identitaet) {
  ++Aufrufe.GetIdentitaet;
  TKnoten* k = Finde(pfad, linkFolgen);
  if (!k) return false;
  identitaet.Volume = 1;
  identitaet.Nummer = reinterpret_cast<uintptr_t>(k);
  identitaet.Pfad = PfadVon(k);
  return true;
}

std::u16string TFakeSystem::PfadVon(const TKnoten* k) const {
  std::u16string pfad = k->Name;
  for (k = k->Eltern; k; k = k->Eltern) pfad = k->Name + u"\\" + pfad;
  return pfad;
}

void TFakeSystem::Entferne(TKnoten* k) {
  auto& kinder = k->Eltern->Kinder;
  kinder.erase(std::find_if(kinder.begin(), kinder.end(), [&](auto& p) { return p.get() == k; }));
}
