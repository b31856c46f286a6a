/*
 * Sets up the preview and starts it: RunTestlauf wraps the given file system in a TTestlaufSicht
 * and passes that to the undo, or to a scan of the folder part of Indatei. TTestlaufLog keeps one
 * line at a time, so Vormerken has to come before the Bestaetigen that counts and prints it.
 */
#include "rename/XoTestlauf.h"

#include "konsole/XoKonsole.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"
#include "rename/XoTestlaufSicht.h"
#include "rename/XoUndo.h"
#include "replace/XoNeuerName.h"

bool TTestlaufLog::Vormerken(std::u16string_view zeile) {
  FZeile = zeile;
  return true;
}

// The line holds the old full path, a TAB and the new full path; no name
// that a move accepts holds a TAB.
bool TTestlaufLog::Bestaetigen() {
  ++FUmbenennungen;
  const size_t tab = FZeile.find(u'\t');
  const std::u16string_view zeile(FZeile);
  ZeigeTestlaufZeile(zeile.substr(0, tab), ExtractFileName(zeile.substr(tab + 1)));
  return true;
}

void ZeigeTestlaufZeile(std::u16string_view pfad, std::u16string_view neuerName) {
  std::u16string text;
  // The 8 spare units are the punctuation: one quote, the six of the middle piece, one quote.
  text.reserve(pfad.size() + neuerName.size() + 8);
  text.append(1, u'"').append(pfad).append(u"\" -> \"").append(neuerName).append(1, u'"');
  KonsoleWriteLn(text);
}

void ZeigeTestlaufMeldung(std::u16string_view meldung) {
  MessageBeep();
  KonsoleWriteLn(meldung);
}

void RunTestlauf(TDateiSystem& fs, const TEinstellungen& e, TStringList ersetzListe, TZaehler& zaehler) {
  TTestlaufSicht sicht(fs);
  KonsoleWriteLn(u"Testlauf läuft...");
  // An undo needs no list pairs, so it returns before the name builder exists.
  if (e.Ruecksetzen) {
    UndoUmbenennung(sicht, e.Logdatei, zaehler, true);
    return;
  }
  TNamensBauer bauer(std::move(ersetzListe), e.GrossKlein);
  TTestlaufLog log(sicht, e.Logdatei);
  TRenameLauf lauf{sicht, e, bauer, log, zaehler};
  const std::u16string ordner = ExtractFilePath(e.Indatei);
  if (e.Unterordner)
    ScanOrdnerRekursiv(lauf, ordner);
  else
    ScanOrdner(lauf, ordner);
}
