#include "rename/XoRename.h"

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"
#include "replace/XoNeuerName.h"
#include "rename/XoLogdatei.h"

namespace {
constexpr int Versuche = 101;

bool IsBereichGewaehlt(bool istOrdner) { return (Bereich & (istOrdner ? BereichOrdner : BereichDateien)) != 0; }

// A new name must stay a name: with "\", "/" or ":" the move would take the
// entry into another folder or address a stream.
bool HatPfadzeichen(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

void MeldeFehlschlag(std::u16string_view alt, std::u16string_view neuerName) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWrite(Format(u"Die Datei \"%s\" konnte nicht in \"%s\" umbenannt werden, (Taste)...", {alt, neuerName}));
  WaitTaste();
}

// Old full path, TAB, new full path.
std::u16string LogZeile(std::u16string_view ordner) {
  std::u16string zeile;
  zeile.reserve(2 * ordner.size() + AlterName.size() + NeuerName.size() + 1);
  zeile.append(ordner).append(AlterName).append(1, u'\t').append(ordner).append(NeuerName);
  return zeile;
}

void Zaehle(bool istOrdner) {
  if (istOrdner)
    ++AnzahlOrdner;
  else
    ++AnzahlDateien;
}

// Flags that no move needs cleared: the kind of the entry, "no flag", and the
// archive flag. (Under Wine a clear and restore can change a file's mode.)
constexpr int64_t Bleibende = faDirectory | faReparsePoint | faNormal | faArchive;

// The flags an entry keeps through the clear.
uint32_t Geloescht(int64_t attribute) {
  return attribute != -1 && (attribute & faDirectory) ? static_cast<uint32_t>(attribute & faReadOnly) : 0;
}

bool IsBelegtFehler(uint32_t fehler) { return fehler == WinFehler::AlreadyExists || fehler == WinFehler::FileExists; }

// Taken as a file or as a folder (links followed), as the builder asks.
bool IsBelegt(std::u16string_view pfad) { return DateiSystem().GetAttribute(pfad, true) != -1; }

bool IsLoeschbar(int64_t attribute) {
  if (!DateiSystem().IsAttributeLoeschenVorMove()) return false;
  return attribute == -1 || (attribute & ~Bleibende) != Geloescht(attribute);
}
}  // namespace

void LoescheAttribute(std::u16string_view pfad, int64_t attribute) {
  if (IsLoeschbar(attribute)) DateiSystem().SetAttribute(pfad, Geloescht(attribute));
}

void SetzeAttributeZurueck(std::u16string_view pfad, int64_t attribute) {
  if (attribute != -1 && IsLoeschbar(attribute)) DateiSystem().SetAttribute(pfad, static_cast<uint32_t>(attribute));
}

bool VerschiebeEintrag(std::u16string_view alt, std::u16string_view neu, bool bisBelegt) {
  uint32_t fehler = 0;
  for (int i = 0; i < Versuche; ++i) {
    if (DateiSystem().MoveEintrag(alt, neu, &fehler)) return true;
    if (bisBelegt && IsBelegtFehler(fehler)) break;
  }
  return false;
}

void RenameEintrag(TRenameLog& log, std::u16string_view ordner, std::u16string_view name, bool istOrdner,
                   std::optional<int64_t> attribute, TBelegteNamen* belegt) {
  if (name == u"." || name == u"..") return;
  if (!IsBereichGewaehlt(istOrdner)) return;
  const bool istLink = !attribute;  // the walk gives every entry's flags but a link's
  MakeNeuerName(ordner, name, belegt);
  // The log line "%s\t%s" holds both full paths; they are read from it.
  std::u16string zeile;
  std::u16string_view alt, neu;
  for (;;) {
    if (AlterName == NeuerName) return;
    zeile = LogZeile(ordner);
    alt = std::u16string_view(zeile).substr(0, ordner.size() + AlterName.size());
    neu = std::u16string_view(zeile).substr(alt.size() + 1);
    if (HatPfadzeichen(NeuerName) || !DateiSystem().CanMoveEintrag(alt, neu)) return MeldeFehlschlag(alt, NeuerName);
    // The line is on disk before the move, so a killed run leaves its renames
    // on record; without it nothing moves.
    if (!log.Vormerken(zeile)) return;
    if (!attribute && DateiSystem().IsAttributeLoeschenVorMove()) attribute = DateiSystem().GetAttribute(alt, true);
    const int64_t flags = attribute.value_or(-1);
    LoescheAttribute(alt, flags);
    if (VerschiebeEintrag(alt, neu, belegt != nullptr)) break;
    log.Zuruecknehmen();
    SetzeAttributeZurueck(alt, flags);
    // Where the walk lets the move answer whether the name is free, the
    // builder's own question is asked once the move failed: a name taken is
    // numbered on. (A dangling link counts as free there: that move fails.)
    if (!belegt || !IsBelegt(neu)) return MeldeFehlschlag(alt, NeuerName);
    belegt->Gemeldet(NeuerName);
    MakeNeuerName(ordner, AlterName, belegt);
  }
  const int64_t flags = attribute.value_or(-1);
  // The log could not take its place: the move is undone where it can be.
  if (!log.Bestaetigen() && VerschiebeEintrag(neu, alt)) {
    log.Zuruecknehmen();
    SetzeAttributeZurueck(alt, flags);
    return;
  }
  Zaehle(istOrdner);
  SetzeAttributeZurueck(neu, flags);
  if (belegt) belegt->Verschoben(AlterName, NeuerName, istLink);
}
