#include "program/XoErgebnis.h"

#include "konsole/XoKonsole.h"
#include "system/XoHilfen.h"
#include "program/XoLaufdaten.h"

namespace {
const char16_t* JaNein(bool wert) { return wert ? u"Ja" : u"Nein"; }

const char16_t* BereichText(int32_t bereich) {
  switch (bereich) {
    case BereichDateien: return u"Nur Dateien";
    case BereichOrdner: return u"Nur Ordner";
    default: return u"Dateien und Ordner";
  }
}
}  // namespace

void ShowEinstellungen() {
  if (Ruecksetzen) {
    KonsoleWriteLn(Format(u"Rücksetzen: %s", {JaNein(Ruecksetzen)}));
  } else {
    KonsoleWriteLn(Format(u"Indatei: \"%s\"", {Indatei}));
    KonsoleWriteLn(Format(u"Umbenennen: %s", {BereichText(Bereich)}));
    KonsoleWriteLn(Format(u"Groß-/Kleinschreibung beachten: %s", {JaNein(GrossKlein)}));
    KonsoleWriteLn(Format(u"Unterverzeichnisse: %s", {JaNein(Unterordner)}));
    KonsoleWriteLn(Format(u"Listendatei: \"%s\"", {Listendatei}));
  }
  KonsoleWriteLn(Format(u"Logdatei: \"%s\"", {Logdatei}));
  KonsoleWriteLn();
}

void ShowErgebnis() {
  if (Abbruch) KonsoleWriteLn(u"Es wurde durch den Benutzer abgebrochen!");
  const char16_t* muster = Ruecksetzen ? u"Rückumbenannte Dateien: %s  |  Rückumbenannte Ordner: %s"
                                       : u"Umbenannte Dateien: %s  |  Umbenannte Ordner: %s";
  KonsoleWriteLn(Format(muster, {GroupTausender(AnzahlDateien), GroupTausender(AnzahlOrdner)}));
}

// A "." in front of every complete group of three digits, counted from the
// right, never at the very front.
std::u16string GroupTausender(int32_t zahl) {
  std::u16string s = IntToStr(zahl);
  size_t ziffernStart = (!s.empty() && s[0] == u'-') ? 1 : 0;
  for (size_t p = s.size(); p > ziffernStart + 3; p -= 3) s.insert(p - 3, 1, u'.');
  return s;
}
