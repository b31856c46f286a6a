/*
 * Writes a run's settings to the console before it starts and its counts when it ends, called in
 * that order by RunUmbenennung. Both functions choose their text by Ruecksetzen and Testlauf and
 * leave the data passed in unchanged.
 */
#include "program/XoErgebnis.h"

#include "konsole/XoKonsole.h"
#include "system/XoHilfen.h"

namespace {
const char16_t* JaNein(bool wert) { return wert ? u"Ja" : u"Nein"; }

const char16_t* BereichText(int32_t bereich) {
  switch (bereich) {
    case BereichDateien: return u"Nur Dateien";
    case BereichOrdner: return u"Nur Ordner";
    // Covers 3, for both, and any other value as well.
    default: return u"Dateien und Ordner";
  }
}
}  // namespace

void ShowEinstellungen(const TEinstellungen& e) {
  // An undo run works from the log alone, so the other settings would mean nothing here.
  if (e.Ruecksetzen) {
    KonsoleWriteLn(Format(u"Rücksetzen: %s", {JaNein(e.Ruecksetzen)}));
  } else {
    KonsoleWriteLn(Format(u"Indatei: \"%s\"", {e.Indatei}));
    KonsoleWriteLn(Format(u"Umbenennen: %s", {BereichText(e.Bereich)}));
    KonsoleWriteLn(Format(u"Groß-/Kleinschreibung beachten: %s", {JaNein(e.GrossKlein)}));
    KonsoleWriteLn(Format(u"Unterverzeichnisse: %s", {JaNein(e.Unterordner)}));
    KonsoleWriteLn(Format(u"Listendatei: \"%s\"", {e.Listendatei}));
  }
  KonsoleWriteLn(Format(u"Logdatei: \"%s\"", {e.Logdatei}));
  if (e.Testlauf) KonsoleWriteLn(Format(u"Testlauf: %s", {JaNein(e.Testlauf)}));
  KonsoleWriteLn();
}

void ShowErgebnis(const TEinstellungen& e, const TZaehler& z) {
  if (z.Abbruch) KonsoleWriteLn(u"Es wurde durch den Benutzer abgebrochen!");
  const char16_t* muster = e.Ruecksetzen ? u"Rückumbenannte Dateien: %s  |  Rückumbenannte Ordner: %s"
                                         : u"Umbenannte Dateien: %s  |  Umbenannte Ordner: %s";
  // Replaces the wording chosen above; each pattern must keep two %s, files first, then folders.
  if (e.Testlauf)
    muster = e.Ruecksetzen ? u"Zurückzusetzende Dateien: %s  |  Zurückzusetzende Ordner: %s"
                           : u"Umzubenennende Dateien: %s  |  Umzubenennende Ordner: %s";
  KonsoleWriteLn(Format(muster, {GroupTausender(z.AnzahlDateien), GroupTausender(z.AnzahlOrdner)}));
}
