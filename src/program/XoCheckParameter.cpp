#include "program/XoCheckParameter.h"

#include "konsole/XoKonsole.h"
#include "parameter/XoParameter.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"
#include "system/XoLaufwerk.h"
#include "program/XoHilfe.h"
#include "program/XoLaufdaten.h"

namespace {
// What a switch does to the check: go on with the next one, or end it.
enum class TSchalterFolge { Weiter, Ende };

// The value of /L and /E: the token from its third character on, with one
// leading ":" removed.
std::u16string SchalterWert(const std::u16string& token) {
  std::u16string wert = token.substr(2);
  if (!wert.empty() && wert[0] == u':') wert.erase(0, 1);
  return wert;
}

void HilfeMitMeldung(std::u16string_view meldung) {
  ShowHilfe(true);
  KonsoleWriteLn(meldung);
}

void BeepMitMeldung(std::u16string_view meldung) {
  MessageBeep();
  KonsoleWriteLn(meldung);
}

TSchalterFolge ApplySchalter(const std::u16string& token) {
  std::u16string_view kopf = std::u16string_view(token).substr(0, 2);
  if (token == u"/?" || token == u"/H") {
    ShowHilfe(false);
    return TSchalterFolge::Ende;
  }
  if (token == u"/R")
    Ruecksetzen = true;
  else if (token == u"/V")
    Unterordner = true;
  else if (kopf == u"/L")
    Listendatei = SchalterWert(token);
  else if (kopf == u"/E")
    Logdatei = SchalterWert(token);
  else if (token == u"/G")
    GrossKlein = true;
  else if (token == u"/D")
    Bereich |= BereichDateien;
  else if (token == u"/O")
    Bereich |= BereichOrdner;
  else {
    HilfeMitMeldung(Format(u"Der Parameter \"%s\" existiert nicht!", {token}));
    return TSchalterFolge::Ende;
  }
  return TSchalterFolge::Weiter;
}

bool ApplySchalterListe(const TParamClass& parameter) {
  for (int i = 1; i <= parameter.ParameterCount(); ++i)
    if (ApplySchalter(parameter.GetParameter(i)) == TSchalterFolge::Ende) return false;
  return true;
}

// The checks after the switch loop, in their order: the first fault found
// is the one reported. Indatei is set on the way, before the count of file
// arguments is checked.
bool CheckKombination(const TParamClass& parameter) {
  int anzahl = parameter.DateienCount();
  if (anzahl == 0 && !Ruecksetzen) {
    HilfeMitMeldung(Format(u"Es muss eine Indatei oder %s angegeben werden!", {u"/R"}));
    return false;
  }
  if (anzahl > 0 && Ruecksetzen) {
    HilfeMitMeldung(Format(u"Wenn %s gesetzt ist, darf keine Datei angegeben werden!", {u"/R"}));
    return false;
  }
  // A run killed between its first move and the replace left its log as the
  // side file only.
  if (Ruecksetzen && !FileExists(Logdatei)) LoeseSeitendateiAuf(Logdatei);
  if (Ruecksetzen && !FileExists(Logdatei)) {
    BeepMitMeldung(Format(u"Die Logdatei \"%s\" existiert nicht!", {Logdatei}));
    return false;
  }
  if (anzahl > 0) Indatei = ExpandFileName(parameter.GetDateien(1));
  if (anzahl > 1 && !Ruecksetzen) {
    HilfeMitMeldung(u"Es muss eine Indatei oder Wildcards angegeben werden!");
    return false;
  }
  if (!Ruecksetzen && !FileExists(Listendatei)) {
    BeepMitMeldung(Format(u"Die Listendatei \"%s\" existiert nicht!", {Listendatei}));
    return false;
  }
  return true;
}

bool CheckOrte() {
  if (Bereich == 0) Bereich = BereichDateien | BereichOrdner;
  if (!IsLaufwerkBereit(Indatei)) {
    BeepMitMeldung(Format(u"Das Laufwerk %s ist nicht betriebsbereit!", {UpperCase(ExtractFileDrive(Indatei))}));
    return false;
  }
  std::u16string ordner = ExtractFilePath(Indatei);
  if (!ordner.empty() && !DirectoryExists(ordner)) {
    BeepMitMeldung(Format(u"Der Ordner \"%s\" existiert nicht!", {ordner}));
    return false;
  }
  return true;
}

// A folder stands for every entry in it.
void NormalizeIndatei() {
  if (DirectoryExists(Indatei)) Indatei = IncludeTrailingBackslash(Indatei);
  if (ExtractFileName(Indatei).empty()) Indatei += u"*.*";
}
}  // namespace

bool CheckParameter() {
  TCharSet parameterzeichen;
  parameterzeichen.set(u'/');
  TParamClass parameter({}, parameterzeichen, true);
  if (!ApplySchalterListe(parameter) || !CheckKombination(parameter) || !CheckOrte()) return false;
  NormalizeIndatei();
  return true;
}
