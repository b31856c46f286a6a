#include "rename/XoRename.h"

#include <algorithm>
#include <functional>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "rename/XoLogdatei.h"
#include "rename/XoTestlauf.h"
#include "replace/XoNeuerName.h"
#include "system/XoHilfen.h"

namespace {
constexpr int Versuche = 101;

// The pause before attempt i + 1 (i from 1): from 2 ms growing by a little
// with each, about two seconds over all attempts, long enough for a brief
// hold by a virus scanner or an indexer to pass.
uint32_t Pause(int i) { return uint32_t(2 + (i - 1) * 4 / 11); }

// Causes that no later attempt can mend: the entry or its folder is gone,
// the name is taken or is none the system takes.
bool IsEndgueltig(uint32_t fehler) {
  switch (fehler) {
    case WinFehler::FileNotFound:
    case WinFehler::PathNotFound:
    case WinFehler::AlreadyExists:
    case WinFehler::FileExists:
    case WinFehler::InvalidName:
    case WinFehler::BadPathname:
    case WinFehler::DirectoryName:
    case WinFehler::NotSameDevice:
    case WinFehler::NotSupported:
      return true;
    default:
      return false;
  }
}

bool IsNameBelegt(uint32_t fehler) { return fehler == WinFehler::AlreadyExists || fehler == WinFehler::FileExists; }

// Causes that pass with time: another process holds the entry, or refuses
// access for a while (a scanner, Controlled folder access).
bool IsVoruebergehend(uint32_t fehler) {
  return fehler == WinFehler::SharingViolation || fehler == WinFehler::LockViolation ||
         fehler == WinFehler::AccessDenied;
}

bool IsBereichGewaehlt(int32_t bereich, bool istOrdner) {
  return (bereich & (istOrdner ? BereichOrdner : BereichDateien)) != 0;
}

// A new name must stay a name: with "\", "/" or ":" the move would take the
// entry into another folder or address a stream.
bool HatPfadzeichen(std::u16string_view name) {
  return std::ranges::any_of(name, [](char16_t c) { return c == u'\\' || c == u'/' || c == u':'; });
}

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
    if (IsGleicheEinheiten(paar.AlterName, paar.NeuerName)) return TVersuch::Fertig;
    SetzeZeile(paar);
    if (HatPfadzeichen(paar.NeuerName) || !L.Fs.CanMoveEintrag(FAlt, FNeu)) return Gescheitert(paar);
    // The line is on disk before the move, so a killed run leaves its renames
    // on record; without it nothing moves.
    if (!L.Log.Vormerken(FZeile)) return TVersuch::Fertig;
    TErgebnis move = VerschiebeMitAttributen(L.Fs, FAlt, FNeu, [this] { return Flags(); });
    if (move) return TVersuch::Verschoben;
    L.Log.Zuruecknehmen();
    L.Zaehler.LetzterFehler = move.Fehler();
    // Where the walk lets the move answer whether the name is free, the
    // builder's own question is asked once the move failed: a name taken is
    // numbered on. (A dangling link counts as free there: that move fails.)
    // The entry's own name in another spelling is found by that question
    // too; another entry holds it only when the move said so.
    if (FBelegt && IsBelegt(L.Fs, FNeu) &&
        (IsNameBelegt(move.Fehler()) || !FBelegt->IsGleich(paar.NeuerName, paar.AlterName)))
      return TVersuch::Belegt;
    return Gescheitert(paar);
  }

  // The name that comes after a taken one, as the builder numbers it. The
  // builder leaves the entry's own name in another spelling unnumbered; once
  // a move was refused, another entry holds that spelling (a folder that
  // tells letter case apart), and it is numbered too.
  TNamenPaar NaechsterName(const TNamenPaar& paar) {
    FBelegt->Gemeldet(paar.NeuerName);
    TNamenPaar naechster = L.Bauer.MakeNeuerName(L.Fs, FOrdner, paar.AlterName, FBelegt);
    std::u16string& neu = naechster.NeuerName;
    if (FBelegt->IsGleich(neu, paar.AlterName)) neu = NummerierterName(neu, FBelegt->Erste(neu));
    return naechster;
  }

  // After the move: the log takes its place at the first one; then the
  // entry is counted. false: the move was undone.
  bool Abschliessen(const TNamenPaar& paar) {
    // The log could not take its place: the move is undone where it can be.
    if (!L.Log.Bestaetigen() && VerschiebeMitAttributen(L.Fs, FNeu, FAlt, [this] { return Flags(); })) {
      L.Log.Zuruecknehmen();
      return false;
    }
    ++(FIstOrdner ? L.Zaehler.AnzahlOrdner : L.Zaehler.AnzahlDateien);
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

TErgebnis VerschiebeEintrag(TDateiSystem& fs, std::u16string_view alt, std::u16string_view neu) {
  return VerschiebeMitAttributen(fs, alt, neu, [] { return int64_t(0); });
}

// The flags are left alone unless the system refuses the move for access
// and the entry has a flag to clear: a run killed at any moment then leaves
// every entry that it need not touch with its flags, and one that it must
// clear for at most the time of its move.
TErgebnis VerschiebeMitAttributen(TDateiSystem& fs, std::u16string_view alt, std::u16string_view neu,
                                  const std::function<int64_t()>& attribute) {
  TErgebnis e = fs.MoveEintrag(alt, neu);
  if (e || IsEndgueltig(e.Fehler())) return e;
  std::optional<int64_t> geloescht;
  if (e.Fehler() == WinFehler::AccessDenied && fs.IsAttributeLoeschenVorMove()) {
    const int64_t flags = attribute();
    if (IsLoeschbar(fs, flags)) {
      LoescheAttribute(fs, alt, flags);
      geloescht = flags;
    }
  }
  for (int i = 1; i < Versuche && !e && !IsEndgueltig(e.Fehler()); ++i) {
    // Right after the clear the move is tried again at once.
    if (IsVoruebergehend(e.Fehler()) && !(i == 1 && geloescht)) ProzessSystem().Warte(Pause(i));
    e = fs.MoveEintrag(alt, neu);
  }
  if (geloescht) SetzeAttributeZurueck(fs, e ? neu : alt, *geloescht);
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
