#include "program/XoCheckParameter.h"

#include <optional>

#include "konsole/XoKonsole.h"
#include "parameter/XoParameter.h"
#include "platform/XoPlatform.h"
#include "program/XoHilfe.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"
#include "system/XoLaufwerk.h"
#include "system/XoNativ.h"

namespace {
// The value of /L and /E: the token from its third character on, with one
// leading ":" removed.
std::u16string SchalterWert(const std::u16string& token) {
  std::u16string wert = token.substr(2);
  if (!wert.empty() && wert[0] == u':') wert.erase(0, 1);
  return wert;
}

// One check of the command line, over the settings it fills in.
class TPruefer {
 public:
  TPruefer(TDateiSystem& fs, TEinstellungen vorgaben) : Fs(fs), E(std::move(vorgaben)) {}

  TPruefung Pruefe() {
    TCharSet parameterzeichen;
    parameterzeichen.set(u'/');
    TParamClass parameter({}, parameterzeichen, true);
    return {ApplySchalterListe(parameter), std::move(E)};
  }

 private:
  TPruefErgebnis HilfeMitMeldung(std::u16string_view meldung) {
    ShowHilfe(true, E);
    KonsoleWriteLn(meldung);
    return TPruefErgebnis::Aufruffehler;
  }

  static TPruefErgebnis BeepMitMeldung(std::u16string_view meldung) {
    MessageBeep();
    KonsoleWriteLn(meldung);
    return TPruefErgebnis::Fehlt;
  }

  // Sets what the switch sets; an outcome when it ends the check.
  std::optional<TPruefErgebnis> ApplySchalter(const std::u16string& token) {
    std::u16string_view kopf = std::u16string_view(token).substr(0, 2);
    if (token == u"/?" || token == u"/H") {
      ShowHilfe(false, E);
      return TPruefErgebnis::Hilfe;
    }
    if (token == u"/R")
      E.Ruecksetzen = true;
    else if (token == u"/V")
      E.Unterordner = true;
    else if (token == u"/T")
      E.Testlauf = true;
    else if (kopf == u"/L")
      E.Listendatei = SchalterWert(token);
    else if (kopf == u"/E")
      E.Logdatei = SchalterWert(token);
    else if (token == u"/G")
      E.GrossKlein = true;
    else if (token == u"/D")
      E.Bereich |= BereichDateien;
    else if (token == u"/O")
      E.Bereich |= BereichOrdner;
    else
      return HilfeMitMeldung(Format(u"Der Parameter \"%s\" existiert nicht!", {token}));
    return std::nullopt;
  }

  TPruefErgebnis ApplySchalterListe(const TParamClass& parameter) {
    for (int i = 1; i <= parameter.ParameterCount(); ++i)
      if (auto ende = ApplySchalter(parameter.GetParameter(i))) return *ende;
    if (auto ende = CheckKombination(parameter)) return *ende;
    if (auto ende = CheckOrte()) return *ende;
    NormalizeIndatei();
    return TPruefErgebnis::Laufen;
  }

  // The checks after the switch loop, in their order: the first fault found
  // is the one reported. Indatei is set on the way, before the count of file
  // arguments is checked.
  std::optional<TPruefErgebnis> CheckKombination(const TParamClass& parameter) {
    int anzahl = parameter.DateienCount();
    if (anzahl == 0 && !E.Ruecksetzen)
      return HilfeMitMeldung(Format(u"Es muss eine Indatei oder %s angegeben werden!", {u"/R"}));
    if (anzahl > 0 && E.Ruecksetzen)
      return HilfeMitMeldung(Format(u"Wenn %s gesetzt ist, darf keine Datei angegeben werden!", {u"/R"}));
    // A run killed between its first move and the replace left its log as
    // the side file only. A preview leaves it as it is.
    if (E.Ruecksetzen && !E.Testlauf && !FileExists(Fs, E.Logdatei)) LoeseSeitendateiAuf(Fs, E.Logdatei);
    if (E.Ruecksetzen && !FileExists(Fs, E.Logdatei))
      return BeepMitMeldung(Format(u"Die Logdatei \"%s\" existiert nicht!", {E.Logdatei}));
    if (anzahl > 0) E.Indatei = ExpandFileName(Fs, parameter.GetDateien(1));
    if (anzahl > 1 && !E.Ruecksetzen) {
      if (ProzessSystem().GetUmgebung().Nativ) return MeldeErsetzteWildcards(parameter);
      return HilfeMitMeldung(u"Es muss eine Indatei oder Wildcards angegeben werden!");
    }
    if (!E.Ruecksetzen && !FileExists(Fs, E.Listendatei)) {
      MessageBeep();
      KonsoleWriteLn(Format(u"Die Listendatei \"%s\" existiert nicht!", {E.Listendatei}));
      // Natively the default list lies in the user's folder: where to put one.
      TVorgaben vorgaben = GetVorgaben(Fs);
      if (!vorgaben.ListenOrdner.empty() && E.Listendatei == vorgaben.Listendatei)
        KonsoleWriteLn(Format(u"Die Listendatei gehört in den Ordner %s (oder %s:Listendatei angeben).",
                              {vorgaben.ListenOrdner, u"/L"}));
      return TPruefErgebnis::Fehlt;
    }
    return std::nullopt;
  }

  // Natively more than one file argument is what the shell makes of a
  // wildcard that matched: the quoted form with the first name's extension.
  static TPruefErgebnis MeldeErsetzteWildcards(const TParamClass& parameter) {
    MessageBeep();
    KonsoleWriteLn(Format(u"Es wurden %s Dateien angegeben: Die Shell hat wohl Wildcards durch passende Dateinamen ersetzt.",
                          {GroupTausender(parameter.DateienCount())}));
    std::u16string programm = ExtractFileName(ProzessSystem().GetProgrammPfad());
    std::u16string muster = u"*" + ExtractFileExt(parameter.GetDateien(1));
    KonsoleWriteLn(Format(u"Wildcards gehören in Anführungszeichen, zum Beispiel: %s '%s'", {programm, muster}));
    return TPruefErgebnis::Aufruffehler;
  }

  std::optional<TPruefErgebnis> CheckOrte() {
    if (E.Bereich == 0) E.Bereich = BereichDateien | BereichOrdner;
    if (!IsLaufwerkBereit(Fs, E.Indatei))
      return BeepMitMeldung(
          Format(u"Das Laufwerk %s ist nicht betriebsbereit!", {UpperCase(ExtractFileDrive(E.Indatei))}));
    std::u16string ordner = ExtractFilePath(E.Indatei);
    if (!ordner.empty() && !DirectoryExists(Fs, ordner))
      return BeepMitMeldung(Format(u"Der Ordner \"%s\" existiert nicht!", {ordner}));
    return std::nullopt;
  }

  // A folder stands for every entry in it.
  void NormalizeIndatei() {
    if (DirectoryExists(Fs, E.Indatei)) E.Indatei = IncludeTrailingBackslash(E.Indatei);
    if (ExtractFileName(E.Indatei).empty()) E.Indatei += u"*.*";
  }

  TDateiSystem& Fs;
  TEinstellungen E;
};
}  // namespace

TPruefung CheckParameter(TDateiSystem& fs, TEinstellungen vorgaben) {
  return TPruefer(fs, std::move(vorgaben)).Pruefe();
}
