/*
 * Plays a Windows file system in memory, as a tree of nodes with one root for each drive letter,
 * so that tests can rename, link, hold and delete entries without a disk. Zerlege cuts a path into
 * parts and Finde walks them; the calls of the system interface count themselves in Aufrufe, check
 * locks and flags, and then read or change the tree. A folder owns its children while Eltern
 * points back, so an entry changes folders by moving its owner. THalter keeps its node in
 * FGehalten until it is closed, removed or destroyed.
 */
#include "XoFakeSystem.h"

#include <algorithm>

#include "platform/XoPlatzhalter.h"
#include "replace/XoTextDatei.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"

// One entry of the tree. Eltern is null for a drive's root, by which moving and deleting recognise
// and refuse it.
struct TFakeSystem::TKnoten {
  std::u16string Name;
  // Folder and link are kept as the two bools below, so setting attributes cannot change what kind
  // of entry this is.
  uint32_t Attribute = 0;  // settable flags only
  bool IstOrdner = false;
  bool IstLink = false;
  std::u16string Ziel;  // links: the full path they point to
  // Shared with a THalter, so that its writes still have a target once the node is gone.
  std::shared_ptr<std::string> Inhalt = std::make_shared<std::string>();
  TKnoten* Eltern = nullptr;
  std::vector<std::unique_ptr<TKnoten>> Kinder;

  // The flags as the system reports them.
  uint32_t Gelesen() const {
    uint32_t a = Attribute;
    if (IstOrdner) a |= faDirectory;
    if (IstLink) a |= faReparsePoint;
    // faNormal is reported only when no other flag is set, as Windows does.
    return a ? a : faNormal;
  }
};

// A file held by OpenDateiExklusiv. After Loesche it is in the tree no
// more: its content goes on taking writes, as an open file that was removed
// does, but it can neither be replaced nor removed again.
class TFakeSystem::THalter : public THalteDatei {
 public:
  // From here on an exclusive open or a delete of the file fails with SharingViolation.
  THalter(TFakeSystem& fs, TKnoten* knoten) : FFs(fs), FInhalt(knoten->Inhalt), FKnoten(knoten) {
    FFs.FGehalten.insert(FKnoten);
  }
  ~THalter() override {
    if (FKnoten) FFs.FGehalten.erase(FKnoten);
  }
  TOder<std::string> Lies(uint64_t hoechstens) override {
    ++FFs.Aufrufe.LiesGehalten;
    // A file of exactly hoechstens bytes is still read; a longer one fails as a whole instead of
    // being cut.
    if (FInhalt->size() > hoechstens) return Fehlschlag(WinFehler::FileTooLarge);
    return *FInhalt;
  }
  TOder<std::unique_ptr<TLeseDatei>> Leser() override;
  // Only the lock ends here. FKnoten stays set, so Ersetze and Loesche can still follow the close.
  TErgebnis Schliesse() override {
    ++FFs.Aufrufe.Schliesse;
    if (FKnoten) FFs.FGehalten.erase(FKnoten);
    return {};
  }
  // Moves the file to ziel, in place of a file that lies there. The checks come before the first
  // change, so a failure leaves the tree as it was.
  TErgebnis Ersetze(std::u16string_view ziel) override {
    ++FFs.Aufrufe.Ersetze;
    if (!FKnoten) return Fehlschlag(WinFehler::InvalidHandle);
    TKnoten* ordner = FFs.Knoten(ExtractFilePath(ziel), true);
    if (!ordner || !ordner->IstOrdner) return Fehlschlag(WinFehler::PathNotFound);
    TKnoten* da = FFs.Kind(ordner, ExtractFileName(ziel));
    // This refuses the file's own name too as long as it is held; after Schliesse that is allowed.
    if (da && (da->IstOrdner || FFs.FGehalten.count(da))) return Fehlschlag(WinFehler::AccessDenied);
    // The node found can be the file itself, for instance when only the case of its name changes.
    // Removing it would free the very node that is to be moved.
    if (da && da != FKnoten) FFs.Entferne(da);
    auto& alte = FKnoten->Eltern->Kinder;
    // Searched for only now, because Entferne may have erased from this same list and shifted its
    // elements.
    auto it = std::find_if(alte.begin(), alte.end(), [&](auto& p) { return p.get() == FKnoten; });
    std::unique_ptr<TKnoten> halter = std::move(*it);
    // The owner has been moved out, so this drops an empty pointer. The node keeps its address and
    // FKnoten stays valid.
    alte.erase(it);
    halter->Name = ExtractFileName(ziel);
    halter->Eltern = ordner;
    ordner->Kinder.push_back(std::move(halter));
    return {};
  }
  TErgebnis Loesche() override {
    ++FFs.Aufrufe.Loesche;
    if (!FKnoten) return Fehlschlag(WinFehler::InvalidHandle);
    // The lock must go before the node is freed: a later node at the same address would otherwise
    // count as held.
    FFs.FGehalten.erase(FKnoten);
    FFs.Entferne(FKnoten);
    FKnoten = nullptr;
    return {};
  }
  TErgebnis Write(std::string_view bytes) override {
    ++FFs.Aufrufe.Write;
    // There is no write position: bytes go to the end, which after Truncate is the new, shorter
    // end.
    FInhalt->append(bytes);
    return {};
  }
  TErgebnis Truncate(uint64_t laenge) override {
    ++FFs.Aufrufe.Truncate;
    // A greater length changes nothing, since resize would pad the content with zero bytes.
    if (laenge < FInhalt->size()) FInhalt->resize(laenge);
    return {};
  }

 private:
  TFakeSystem& FFs;
  std::shared_ptr<std::string> FInhalt;
  TKnoten* FKnoten;  // nullptr after Loesche
};

namespace {
struct TPfad {
  char16_t Laufwerk = 0;  // upper-case drive letter, 0 when the path has none
  std::vector<std::u16string> Teile;
};

// Cuts a path at "\" and "/" and resolves "." and ".." by text alone, without looking at the tree.
// "c:\a\.\b\..\x.txt" gives the drive C and the parts "a" and "x.txt".
TPfad Zerlege(std::u16string_view pfad) {
  TPfad p;
  if (pfad.size() >= 2 && pfad[1] == u':') {
    p.Laufwerk = UpCaseAscii(pfad[0]);
    pfad.remove_prefix(2);
  }
  size_t start = 0;
  // i runs up to the size itself, so that the end of the text closes the last part like a
  // separator.
  for (size_t i = 0; i <= pfad.size(); ++i) {
    if (i < pfad.size() && pfad[i] != u'\\' && pfad[i] != u'/') continue;
    std::u16string_view teil = pfad.substr(start, i - start);
    start = i + 1;
    // Empty parts come from leading, doubled and trailing separators; GetFullPath has to put a
    // trailing one back itself.
    if (teil.empty() || teil == u".") continue;
    if (teil == u"..") {
      // At the root ".." has nothing to remove and stays at the root.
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
  // A target that ends in a backslash has an empty name, which is refused too.
  return name.empty();
}

// The content as it was at the open: nobody may write the file meanwhile.
class TLeser : public TLeseDatei {
 public:
  // The counters are references into the file system, which therefore must outlive the reader.
  TLeser(std::string inhalt, TFakeSystem::TAufrufe& aufrufe, size_t& groessterLeseteil)
      : FInhalt(std::move(inhalt)), FAufrufe(aufrufe), FGroessterLeseteil(groessterLeseteil) {}
  uint64_t Groesse() override { return FInhalt.size(); }
  TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    bytes.clear();
    // Records the size asked for, even when fewer bytes are left.
    FGroessterLeseteil = std::max(FGroessterLeseteil, anzahl);
    ++FAufrufe.Lies;
    // Reading at or past the end gives no bytes and no error, and substr shortens a request that
    // crosses the end: 5 bytes from offset 8 of 10 give 2.
    if (offset < FInhalt.size()) bytes = FInhalt.substr(size_t(offset), anzahl);
    return {};
  }

 private:
  std::string FInhalt;
  TFakeSystem::TAufrufe& FAufrufe;
  size_t& FGroessterLeseteil;
};

}  // namespace

// The reader gets a copy of the content as it is now; later writes through the holder do not reach
// it.
TOder<std::unique_ptr<TLeseDatei>> TFakeSystem::THalter::Leser() {
  return std::unique_ptr<TLeseDatei>(std::make_unique<TLeser>(*FInhalt, FFs.Aufrufe, FFs.GroessterLeseteil));
}

TFakeSystem::TFakeSystem() = default;
// Defaulted here, where TKnoten is complete, because freeing the trees needs its destructor.
TFakeSystem::~TFakeSystem() = default;

bool TFakeSystem::GleicherName(std::u16string_view a, std::u16string_view b) const {
  return GrossKleinEgal ? SameTextAscii(a, b) : a == b;
}

// The letter is compared exactly, so it must come in upper case, as Zerlege delivers it. Without
// anlegen an unknown drive gives nullptr.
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
    // The limit ends the walk for a link that points to itself, which then counts as not found.
    if (++tiefe > 40) return nullptr;
    // The last link is left unfollowed here, so that each step of a chain passes through this loop
    // and is counted.
    k = Knoten(k->Ziel, false);
  }
  return k;
}

// Walks the path; links on the way are followed, the last one only when asked.
TOder<TFakeSystem::TKnoten*> TFakeSystem::Finde(std::u16string_view pfad, bool letztenLinkFolgen) const {
  TPfad p = Zerlege(pfad);
  // With anlegen false Wurzel changes nothing, so the const_cast is only a matter of form. A path
  // without a drive is taken to lie on C.
  TKnoten* k = const_cast<TFakeSystem*>(this)->Wurzel(p.Laufwerk ? p.Laufwerk : u'C', false);
  if (!k) return Fehlschlag(WinFehler::PathNotFound);
  for (size_t i = 0; i < p.Teile.size(); ++i) {
    TKnoten* ordner = FolgeLink(k, 0);
    if (!ordner || !ordner->IstOrdner) return Fehlschlag(WinFehler::PathNotFound);
    k = Kind(ordner, p.Teile[i]);
    // The code tells which part is missing: for "C:\M\a.txt" it is PathNotFound without "M", but
    // FileNotFound when only "a.txt" is absent.
    if (!k) return Fehlschlag(i + 1 == p.Teile.size() ? WinFehler::FileNotFound : WinFehler::PathNotFound);
  }
  if (letztenLinkFolgen && k->IstLink) {
    k = FolgeLink(k, 0);
    // A link whose target is gone is found as an entry of its own, but fails when it is to be
    // followed.
    if (!k) return Fehlschlag(WinFehler::FileNotFound);
  }
  return k;
}

// Makes the entry and any missing folders above it. New parts start as folders, the last one too;
// Datei and Link then turn it into what they need. An entry that exists is kept and gets the new
// attributes.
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
  // These three bits are left out because Gelesen derives them afresh.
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
  // The target is kept as text and looked up on each walk, so it may be created later or not exist
  // at all.
  k->Ziel = ziel;
}

bool TFakeSystem::Existiert(std::u16string_view pfad) const { return Knoten(pfad, false) != nullptr; }

std::string TFakeSystem::Inhalt(std::u16string_view pfad) const {
  TKnoten* k = Knoten(pfad, true);
  // A missing file and an empty one give the same result; Existiert tells them apart.
  return k ? *k->Inhalt : std::string();
}

int64_t TFakeSystem::Attribute(std::u16string_view pfad) const {
  TKnoten* k = Knoten(pfad, false);
  return k ? int64_t(k->Gelesen()) : -1;
}

std::vector<std::u16string> TFakeSystem::Baum(std::u16string_view ordner) const {
  std::vector<std::u16string> baum;
  std::function<void(const TKnoten*, const std::u16string&)> sammle = [&](const TKnoten* k, const std::u16string& vor) {
    for (auto& kind : k->Kinder) {
      std::u16string rel = vor + kind->Name;
      // Asked before IstOrdner, since a link to a folder has both set. Links are listed but not
      // entered, so a link to a folder above cannot make the walk endless.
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
  if (TKnoten* k = Knoten(ordner, true)) sammle(k, u"");
  // Sorted, so that the result does not depend on the order of creation or moves; Namen keeps the
  // stored order.
  std::sort(baum.begin(), baum.end());
  return baum;
}

std::vector<std::u16string> TFakeSystem::Namen(std::u16string_view ordner) const {
  std::vector<std::u16string> namen;
  if (TKnoten* k = Knoten(ordner, true))
    for (auto& kind : k->Kinder) namen.push_back(kind->Name);
  return namen;
}

TOder<std::u16string> TFakeSystem::GetFullPath(std::u16string_view pfad) {
  ++Aufrufe.GetFullPath;
  if (pfad.empty()) return std::u16string();
  TPfad p = Zerlege(pfad);
  std::u16string voll(1, p.Laufwerk ? p.Laufwerk : u'C');
  voll += u":";
  for (auto& t : p.Teile) voll += u"\\" + t;
  char16_t letztes = pfad.back();
  // Zerlege drops a trailing separator, so it is put back here, and a bare drive gets one as its
  // root: "d:\x\..\y\" gives "D:\y\" and "d:" gives "D:\".
  if (p.Teile.empty() || letztes == u'\\' || letztes == u'/') voll += u"\\";
  return voll;
}

TOder<uint32_t> TFakeSystem::GetAttribute(std::u16string_view pfad, bool linkFolgen) {
  ++Aufrufe.GetAttribute;
  // Noted before the lookup, so attempts that fail are on record as well.
  AttributLesen.push_back(std::u16string(pfad) + (linkFolgen ? u" (Link gefolgt)" : u""));
  auto k = Finde(pfad, linkFolgen);
  if (!k) return Fehlschlag(k.Fehler());
  return (*k)->Gelesen();
}

TErgebnis TFakeSystem::SetAttribute(std::u16string_view pfad, uint32_t attribute) {
  ++Aufrufe.SetAttribute;
  AttributSchreiben.push_back(std::u16string(pfad) + u"=" + IntToStr(attribute));
  auto k = Finde(pfad, true);
  if (!k) return Fehlschlag(k.Fehler());
  (*k)->Attribute = attribute & ~(faDirectory | faReparsePoint | faNormal);
  return {};
}

bool TFakeSystem::CanOpen(std::u16string_view pfad) {
  ++Aufrufe.CanOpen;
  return Knoten(pfad, true) != nullptr;
}

TErgebnis TFakeSystem::ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) {
  ++Aufrufe.ListEintraege;
  std::u16string muster = ExtractFileName(suchpfad);
  TKnoten* ordner = Knoten(ExtractFilePath(suchpfad), true);
  if (!ordner || !ordner->IstOrdner) return Fehlschlag(WinFehler::PathNotFound);
  bool eins = false;
  TVerzeichnisEintrag eintrag;
  auto gib = [&](std::u16string_view name, const TKnoten& k) {
    if (!PasstPlatzhalter(name, muster, GrossKleinEgal)) return;
    eins = true;
    // The same object is filled again for the next entry, so nimm must copy what it wants to keep.
    eintrag = {std::u16string(name), k.Gelesen(), int64_t(k.Inhalt->size())};
    nimm(eintrag);
  };
  // A drive's root has no parent and lists neither "." nor "..", as on Windows.
  if (ordner->Eltern) {
    gib(u".", *ordner);
    gib(u"..", *ordner->Eltern);
  }
  // A copy of the list: what nimm does may change the folder.
  std::vector<TKnoten*> kinder;
  // These are bare pointers: nimm may rename or add entries, but must not delete one that is still
  // to come.
  for (auto& k : ordner->Kinder) kinder.push_back(k.get());
  for (TKnoten* k : kinder) gib(k->Name, *k);
  if (!eins) return Fehlschlag(WinFehler::FileNotFound);
  return {};
}

TErgebnis TFakeSystem::MoveEintrag(std::u16string_view alt, std::u16string_view neu) {
  ++Aufrufe.MoveEintrag;
  // Runs before the lookup, so a change that a test makes to the tree here is seen by this very
  // move.
  if (VorMove) VorMove(alt, neu);
  // The last link is not followed: a move renames the link and leaves its target alone.
  TKnoten* k = Knoten(alt, false);
  if (!k || !k->Eltern) return Fehlschlag(WinFehler::FileNotFound);
  if (FlagsSperrenMove && (k->Attribute & (faReadOnly | faHidden | faSysFile))) return Fehlschlag(WinFehler::AccessDenied);
  std::u16string name = ExtractFileName(neu);
  if (IsUngueltigerName(name)) return Fehlschlag(WinFehler::InvalidName);
  if (name == u"." || name == u"..") return Fehlschlag(WinFehler::AlreadyExists);  // the folder, its parent
  TKnoten* ziel = Knoten(ExtractFilePath(neu), true);
  if (!ziel || !ziel->IstOrdner) return Fehlschlag(WinFehler::PathNotFound);
  TKnoten* da = Kind(ziel, name);
  // Finding the entry itself is no clash: with case ignored, "a.txt" to "A.txt" meets its own node
  // and must go through.
  if (da && da != k) return Fehlschlag(WinFehler::AlreadyExists);
  if (ziel != k->Eltern) {
    auto& alte = k->Eltern->Kinder;
    auto it = std::find_if(alte.begin(), alte.end(), [&](auto& p) { return p.get() == k; });
    std::unique_ptr<TKnoten> halter = std::move(*it);
    alte.erase(it);
    halter->Eltern = ziel;
    ziel->Kinder.push_back(std::move(halter));
  }
  k->Name = name;
  // Holds only the moves that succeeded, in their order, while Aufrufe.MoveEintrag counts the
  // failed ones too.
  Moves.push_back(std::u16string(alt) + u">" + std::u16string(neu));
  if (NachMove) NachMove(alt, neu);
  return {};
}

TErgebnis TFakeSystem::DeleteDatei(std::u16string_view pfad) {
  ++Aufrufe.DeleteDatei;
  // A link is deleted itself and not its target; one made for a folder is refused below, as
  // IstOrdner is set for it.
  auto k = Finde(pfad, false);
  if (!k) return Fehlschlag(k.Fehler());
  if ((*k)->IstOrdner || ((*k)->Attribute & faReadOnly) || !(*k)->Eltern) return Fehlschlag(WinFehler::AccessDenied);
  if (FGehalten.count(*k)) return Fehlschlag(WinFehler::SharingViolation);
  Entferne(*k);
  return {};
}

TOder<int64_t> TFakeSystem::GetLaufwerkGroesse(std::u16string_view wurzel) {
  ++Aufrufe.GetLaufwerkGroesse;
  TPfad p = Zerlege(wurzel);
  if (!Wurzel(p.Laufwerk ? p.Laufwerk : u'C', false)) return Fehlschlag(WinFehler::PathNotFound);
  // Each existing drive reports 1 TiB, so IsLaufwerkBereit finds it ready.
  return int64_t(1) << 40;
}

TOder<std::unique_ptr<TLeseDatei>> TFakeSystem::OpenLeseDatei(std::u16string_view pfad) {
  ++Aufrufe.OpenLeseDatei;
  auto k = Finde(pfad, true);
  if (!k) return Fehlschlag(k.Fehler());
  if ((*k)->IstOrdner) return Fehlschlag(WinFehler::AccessDenied);
  return std::unique_ptr<TLeseDatei>(std::make_unique<TLeser>(*(*k)->Inhalt, Aufrufe, GroessterLeseteil));
}

// A new empty file at the path, in a folder that must exist.
TOder<TFakeSystem::TKnoten*> TFakeSystem::NeueDatei(std::u16string_view pfad) {
  TKnoten* ordner = Knoten(ExtractFilePath(pfad), true);
  // Checked first, because Datei would otherwise create the missing folders on its own.
  if (!ordner || !ordner->IstOrdner) return Fehlschlag(WinFehler::PathNotFound);
  Datei(pfad, {}, faArchive);
  return Knoten(pfad, true);
}

bool TFakeSystem::IsGehalten(std::u16string_view pfad, const TKnoten* k) const {
  // Gehalten goes by the path exactly as it is asked for, FGehalten by the node, which also
  // catches another spelling of the same file.
  return Gehalten.count(std::u16string(pfad)) || FGehalten.count(k);
}

TOder<std::unique_ptr<THalteDatei>> TFakeSystem::OpenDateiExklusiv(std::u16string_view pfad) {
  ++Aufrufe.OpenDateiExklusiv;
  auto k = Finde(pfad, false);
  if (!k) return Fehlschlag(k.Fehler());
  // A held file reports SharingViolation even if one of the reasons for AccessDenied below applies
  // as well.
  if (IsGehalten(pfad, *k)) return Fehlschlag(WinFehler::SharingViolation);
  if ((*k)->IstOrdner || (*k)->IstLink || Fremd.count(std::u16string(pfad))) return Fehlschlag(WinFehler::AccessDenied);
  return std::unique_ptr<THalteDatei>(std::make_unique<THalter>(*this, *k));
}

TOder<std::unique_ptr<THalteDatei>> TFakeSystem::CreateDateiExklusiv(std::u16string_view pfad,
                                                                    std::string_view inhalt) {
  ++Aufrufe.CreateDateiExklusiv;
  // A link with no target also counts as existing, since the last link is not followed.
  if (Knoten(pfad, false)) return Fehlschlag(WinFehler::FileExists);
  auto neu = NeueDatei(pfad);
  if (!neu) return Fehlschlag(neu.Fehler());
  (*neu)->Inhalt->assign(inhalt);
  // The content was put in directly, so Aufrufe.Write counts only what is written through the
  // holder.
  return std::unique_ptr<THalteDatei>(std::make_unique<THalter>(*this, *neu));
}

TOder<bool> TFakeSystem::IsDateiGehalten(std::u16string_view pfad) {
  ++Aufrufe.IsDateiGehalten;
  TKnoten* k = Knoten(pfad, true);
  // A missing file counts as not held and gives false, not a failure.
  return k && IsGehalten(pfad, k);
}

TOder<TDateiIdentitaet> TFakeSystem::GetIdentitaet(std::u16string_view pfad, bool linkFolgen) {
  ++Aufrufe.GetIdentitaet;
  auto k = Finde(pfad, linkFolgen);
  if (!k) return Fehlschlag(k.Fehler());
  // The node's address identifies the file and stays the same through renames and moves. The path
  // comes from the tree, so it has the stored spelling and the links on the way resolved.
  TDateiIdentitaet id{1, reinterpret_cast<uintptr_t>(*k), PfadVon(*k)};
  id.IsLink = (*k)->IstLink;
  id.IsVertraut = !Fremd.count(std::u16string(pfad));
  return id;
}

std::u16string TFakeSystem::PfadVon(const TKnoten* k) const {
  std::u16string pfad = k->Name;
  // Puts the folders in front from the inside out: "a.txt", "M\a.txt", "C:\M\a.txt".
  for (k = k->Eltern; k; k = k->Eltern) pfad = k->Name + u"\\" + pfad;
  return pfad;
}

// Frees the node with everything below it, so pointers to it are invalid afterwards. It must have
// a parent: callers rule out a drive's root beforehand.
void TFakeSystem::Entferne(TKnoten* k) {
  auto& kinder = k->Eltern->Kinder;
  kinder.erase(std::find_if(kinder.begin(), kinder.end(), [&](auto& p) { return p.get() == k; }));
}
