#include "rename/XoRename.h"

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "rename/XoLogdatei.h"
#include "rename/XoTestlauf.h"
#include "replace/XoNeuerName.h"

namespace {
constexpr int Versuche = 101;

bool IsPunktName(std::u16string_view name) { return name == u"." || name == u".."; }

bool IsBereichGewaehlt(int32_t bereich, bool istOrdner) {
  return (bereich & (istOrdner ? BereichOrdner : BereichDateien)) != 0;
}

// A new name must stay a name: with "\", "/" or ":" the move would take the
// entry into another folder or address a stream.
bool HatPfadzeichen(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// A preview shows the message on its line and waits for no key.
void MeldeFehlschlag(std::u16string_view alt, std::u16string_view neuerName, bool testlauf) {
  const std::u16string meldung =
      Format(u"Die Datei \"%s\" konnte nicht in \"%s\" umbenannt werden, (Taste)...", {alt, neuerName});
  if (testlauf) return ZeigeTestlaufMeldung(meldung);
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWrite(meldung);
  WaitTaste();
}

// Flags that no move needs cleared: the kind of the entry, "no flag", and the
// archive flag. (Under Wine a clear and restore can change a file's mode.)
constexpr int64_t Bleibende = faDirectory | faReparsePoint | faNormal | faArchive;

// The flags an entry keeps through the clear.
uint32_t Geloescht(int64_t attribute) {
  return attribute != -1 && (attribute & faDirectory) ? static_cast<uint32_t>(attribute & faReadOnly) : 0;
}

bool IsBelegtFehler(uint32_t fehler) { return fehler == WinFehler::AlreadyExists || fehler == WinFehler::FileExists; }

bool IsLoeschbar(TDateiSystem& fs, int64_t attribute) {
  if (!fs.IsAttributeLoeschenVorMove()) return false;
  return attribute == -1 || (attribute & ~Bleibende) != Geloescht(attribute);
}

// What one try of a name comes to.
enum class TVersuch {
  Fertig,      // the entry stays where it is (reported where that is a failure)
  Verschoben,  // the entry has its new name
  Belegt,      // the new name is taken: the next number is to be tried
};

// The rename of one entry, name by name until one is free.
class TEintragsRename {
 public:
  TEintragsRename(TRenameLauf& lauf, std::u16string_view ordner, bool istOrdner, std::optional<int64_t> attribute,
                  TBelegteNamen* belegt)
      : L(lauf), FOrdner(ordner), FIstOrdner(istOrdner), FIstLink(!attribute), FAttribute(attribute), FBelegt(belegt) {}

  // Moves the entry to the new name of paar, its line on record first.
  TVersuch Versuche(const TNamenPaar& paar) {
    if (paar.AlterName == paar.NeuerName) return TVersuch::Fertig;
    SetzeZeile(paar);
    if (HatPfadzeichen(paar.NeuerName) || !L.Fs.CanMoveEintrag(FAlt, FNeu)) return Gescheitert(paar);
    // The line is on disk before the move, so a killed run leaves its renames
    // on record; without it nothing moves.
    if (!L.Log.Vormerken(FZeile)) return TVersuch::Fertig;
    const int64_t flags = Flags();
    LoescheAttribute(L.Fs, FAlt, flags);
    TErgebnis move = VerschiebeEintrag(L.Fs, FAlt, FNeu, FBelegt != nullptr);
    if (move) return TVersuch::Verschoben;
    L.Log.Zuruecknehmen();
    SetzeAttributeZurueck(L.Fs, FAlt, flags);
    L.Zaehler.LetzterFehler = move.Fehler();
    // Where the walk lets the move answer whether the name is free, the
    // builder's own question is asked once the move failed: a name taken is
    // numbered on. (A dangling link counts as free there: that move fails.)
    if (FBelegt && IsBelegt(L.Fs, FNeu)) return TVersuch::Belegt;
    return Gescheitert(paar);
  }

  // The name that comes after a taken one, as the builder numbers it.
  TNamenPaar NaechsterName(const TNamenPaar& paar) {
    FBelegt->Gemeldet(paar.NeuerName);
    return L.Bauer.MakeNeuerName(L.Fs, FOrdner, paar.AlterName, FBelegt);
  }

  // After the move: the log takes its place at the first one; then the
  // entry is counted and gets its flags back. false: the move was undone.
  bool Abschliessen(const TNamenPaar& paar) {
    const int64_t flags = Flags();
    // The log could not take its place: the move is undone where it can be.
    if (!L.Log.Bestaetigen() && VerschiebeEintrag(L.Fs, FNeu, FAlt)) {
      L.Log.Zuruecknehmen();
      SetzeAttributeZurueck(L.Fs, FAlt, flags);
      return false;
    }
    ++(FIstOrdner ? L.Zaehler.AnzahlOrdner : L.Zaehler.AnzahlDateien);
    SetzeAttributeZurueck(L.Fs, FNeu, flags);
    if (FBelegt) FBelegt->Verschoben(paar.AlterName, paar.NeuerName, FIstLink);
    return true;
  }

 private:
  // The log line "%s\t%s" holds both full paths; they are read from it.
  void SetzeZeile(const TNamenPaar& paar) {
    FZeile.clear();
    FZeile.append(FOrdner).append(paar.AlterName).append(1, u'\t').append(FOrdner).append(paar.NeuerName);
    FAlt = std::u16string_view(FZeile).substr(0, FOrdner.size() + paar.AlterName.size());
    FNeu = std::u16string_view(FZeile).substr(FAlt.size() + 1);
  }

  // What a preview finds refused is no failure of the preview.
  TVersuch Gescheitert(const TNamenPaar& paar) {
    if (!L.Einstellungen.Testlauf) ++L.Zaehler.Fehlgeschlagen;
    MeldeFehlschlag(FAlt, paar.NeuerName, L.Einstellungen.Testlauf);
    return TVersuch::Fertig;
  }

  // The walk gives every entry's flags but a link's; those are read where
  // the move needs them.
  int64_t Flags() {
    if (!FAttribute && L.Fs.IsAttributeLoeschenVorMove()) FAttribute = LiesAttribute(L.Fs, FAlt);
    return FAttribute.value_or(-1);
  }

  TRenameLauf& L;
  std::u16string_view FOrdner;
  const bool FIstOrdner, FIstLink;
  std::optional<int64_t> FAttribute;
  TBelegteNamen* FBelegt;
  std::u16string FZeile;
  std::u16string_view FAlt, FNeu;
};
}  // namespace

int64_t LiesAttribute(TDateiSystem& fs, std::u16string_view pfad) {
  TOder<uint32_t> a = fs.GetAttribute(pfad, true);
  return a ? int64_t(*a) : -1;
}

void LoescheAttribute(TDateiSystem& fs, std::u16string_view pfad, int64_t attribute) {
  if (IsLoeschbar(fs, attribute)) (void)fs.SetAttribute(pfad, Geloescht(attribute));
}

void SetzeAttributeZurueck(TDateiSystem& fs, std::u16string_view pfad, int64_t attribute) {
  if (attribute != -1 && IsLoeschbar(fs, attribute)) (void)fs.SetAttribute(pfad, static_cast<uint32_t>(attribute));
}

TErgebnis VerschiebeEintrag(TDateiSystem& fs, std::u16string_view alt, std::u16string_view neu, bool bisBelegt) {
  TErgebnis e;
  for (int i = 0; i < Versuche; ++i) {
    e = fs.MoveEintrag(alt, neu);
    if (e || (bisBelegt && IsBelegtFehler(e.Fehler()))) break;
  }
  return e;
}

std::u16string RenameEintrag(TRenameLauf& lauf, std::u16string_view ordner, std::u16string_view name,
                             bool istOrdner, std::optional<int64_t> attribute, TBelegteNamen* belegt) {
  if (IsPunktName(name) || !IsBereichGewaehlt(lauf.Einstellungen.Bereich, istOrdner)) return {};
  TEintragsRename rename(lauf, ordner, istOrdner, attribute, belegt);
  TNamenPaar paar = lauf.Bauer.MakeNeuerName(lauf.Fs, ordner, name, belegt);
  TVersuch versuch;
  while ((versuch = rename.Versuche(paar)) == TVersuch::Belegt) paar = rename.NaechsterName(paar);
  if (versuch != TVersuch::Verschoben || !rename.Abschliessen(paar)) return {};
  return std::move(paar.NeuerName);
}
