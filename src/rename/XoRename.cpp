#include "XoRename.h"

#include "../konsole/XoKonsole.h"
#include "../platform/XoPlatform.h"
#include "../program/XoLaufdaten.h"
#include "../replace/XoNeuerName.h"
#include "XoLogdatei.h"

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

void Zaehle(bool istOrdner) {
  if (istOrdner)
    ++AnzahlOrdner;
  else
    ++AnzahlDateien;
}
}  // namespace

namespace {
// Flags that clearing cannot change: the kind of the entry, and "no flag".
constexpr int64_t Bleibende = faDirectory | faReparsePoint | faNormal;

bool IsLoeschbar(int64_t attribute) { return attribute == -1 || (attribute & ~Bleibende) != 0; }
}  // namespace

void LoescheAttribute(std::u16string_view pfad, int64_t attribute) {
  if (IsLoeschbar(attribute)) System().SetAttribute(pfad, 0);
}

void SetzeAttributeZurueck(std::u16string_view pfad, int64_t attribute) {
  if (attribute != -1 && IsLoeschbar(attribute)) System().SetAttribute(pfad, static_cast<uint32_t>(attribute));
}

bool VerschiebeEintrag(std::u16string_view alt, std::u16string_view neu) {
  for (int i = 0; i < Versuche; ++i)
    if (System().MoveEintrag(alt, neu)) return true;
  return false;
}

void RenameEintrag(std::u16string_view ordner, std::u16string_view name, bool istOrdner, int64_t attribute) {
  if (name == u"." || name == u"..") return;
  if (!IsBereichGewaehlt(istOrdner)) return;
  MakeNeuerName(ordner, name);
  if (AlterName == NeuerName) return;
  std::u16string alt = std::u16string(ordner) + AlterName;
  if (HatPfadzeichen(NeuerName)) return MeldeFehlschlag(alt, NeuerName);
  std::u16string neu = std::u16string(ordner) + NeuerName;
  if (attribute == AttributeUngelesen) attribute = System().GetAttribute(alt, true);
  LoescheAttribute(alt, attribute);
  std::u16string zeile = Format(u"%s\t%s", {alt, neu});
  // The line is on disk before the move, so a killed run leaves its renames on record.
  LogZeileVormerken(zeile);
  if (VerschiebeEintrag(alt, neu)) {
    Zaehle(istOrdner);
    SetzeAttributeZurueck(neu, attribute);
    LogListe->push_back(std::move(zeile));
    LogZeileBestaetigen();
  } else {
    LogZeileZuruecknehmen();
    SetzeAttributeZurueck(alt, attribute);
    MeldeFehlschlag(alt, NeuerName);
  }
}
