#include "rename/XoUndo.h"

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"
#include "replace/XoTextDatei.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"

namespace {
void MeldeLogdatei(const char16_t* meldung) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(Format(meldung, {Logdatei}));
}

void MeldeFehlschlag() {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWrite(Format(u"Die Datei \"%s\" konnte nicht in \"%s\" rückumbenannt werden, (Taste)...",
                      {AlterName, ExtractFileName(NeuerName)}));
  WaitTaste();
}

// The kind comes from the attributes; a failed read (-1) has every flag set
// and so counts as a folder.
void Zaehle(int64_t attribute) {
  if (attribute & faDirectory)
    ++AnzahlOrdner;
  else
    ++AnzahlDateien;
}

// Moves the entry of one log line from its new path (field 2) back to its
// old one (field 1), exactly as the log holds them.
void UndoZeile(std::u16string_view zeile) {
  TeileUndoZeile(zeile);
  if (AlterName.empty() || NeuerName.empty() || AlterName == NeuerName) return;
  int64_t attribute = DateiSystem().GetAttribute(AlterName, true);
  LoescheAttribute(AlterName, attribute);
  if (VerschiebeEintrag(AlterName, NeuerName)) {
    Zaehle(attribute);
    SetzeAttributeZurueck(NeuerName, attribute);
  } else {
    SetzeAttributeZurueck(AlterName, attribute);
    MeldeFehlschlag();
  }
}
}  // namespace

// The fields of a line. A line as the rename step writes it, two paths with
// one TAB between, is taken exactly when its new path exists that way: on a
// file system that allows names ending in blanks, trimming would give such
// an entry a name it never had. Every other line goes by the field rule.
void TeileUndoZeile(std::u16string_view zeile) {
  TeileLogZeile(zeile, NeuerName, AlterName);
  size_t tab = zeile.find(u'\t');
  if (tab == std::u16string_view::npos || zeile.find_first_of(u"\t|", tab + 1) != std::u16string_view::npos ||
      zeile.substr(0, tab).find(u'|') != std::u16string_view::npos)
    return;
  std::u16string_view alt = zeile.substr(0, tab), neu = zeile.substr(tab + 1);
  if ((alt == NeuerName && neu == AlterName) || alt.empty() || neu.empty() || alt.front() <= u' ' ||
      neu.front() <= u' ' || DateiSystem().GetAttribute(neu, false) == -1)
    return;
  NeuerName = alt;
  AlterName = neu;
}

void UndoUmbenennung() {
  try {
    // A rename run that holds the log is still writing it.
    if (DateiSystem().IsDateiGehalten(Logdatei)) throw EInOutError(WinFehler::SharingViolation);
    // The log is read while the walk goes on; a read that fails on the way
    // stops it with the same message, the lines walked till then undone.
    if (LiesZeilenVonHinten(Logdatei, UndoZeile) == 0) MeldeLogdatei(u"Die Logdatei \"%s\" ist leer!");
  } catch (const std::exception&) {
    MeldeLogdatei(u"Die Logdatei \"%s\" konnte nicht geladen werden!");
  }
}
