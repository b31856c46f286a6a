#include "program/XoProgramm.h"

#include <cstdlib>
#include <new>

#include "konsole/XoFortschritt.h"
#include "konsole/XoKonsole.h"
#include "parameter/XoParameter.h"
#include "platform/XoPlatform.h"
#include "program/XoCheckParameter.h"
#include "program/XoErgebnis.h"
#include "program/XoHilfe.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"
#include "rename/XoTestlauf.h"
#include "rename/XoUndo.h"
#include "replace/XoListendatei.h"
#include "replace/XoNeuerName.h"
#include "system/XoNativ.h"

namespace {
const char16_t* const Jahre = u"2010-2025";
const char16_t* const Version = u"V1.20";

// The error mode in force before the program set its own. Kept here, not
// handed on: the exit procedure that puts it back takes no arguments.
uint32_t AlterFehlermodus = 0;

// "--help" and "--version" count only as the one argument; natively "-h"
// is the help too.
enum class TLangform { Keine, Hilfe, Version };

TLangform GetLangform() {
  TStringDynArray argumente = SplitParameter();
  if (argumente.size() != 1) return TLangform::Keine;
  if (argumente[0] == u"--version") return TLangform::Version;
  if (argumente[0] == u"--help" || (argumente[0] == u"-h" && ProzessSystem().GetUmgebung().Nativ))
    return TLangform::Hilfe;
  return TLangform::Keine;
}

void RunUndo(TDateiSystem& fs, const TEinstellungen& e, TZaehler& zaehler) {
  KonsoleWrite(u"Rückumbenennung läuft...");
  UndoUmbenennung(fs, e.Logdatei, zaehler);
  KonsoleWriteLn();
}

// Ends the progress line and saves the log. The log is saved also when the
// console fails, so that every rename stays on record.
void BeendeRename(TRenameLog& log, const TEinstellungen& e) {
  try {
    KonsoleWriteLn();
  } catch (...) {
    SaveLogdatei(log, e.Logdatei);
    throw;
  }
  SaveLogdatei(log, e.Logdatei);
}

// The run owns its log from the walk's start to the save.
void RunRename(TDateiSystem& fs, const TEinstellungen& e, TNamensBauer& bauer, TZaehler& zaehler) {
  KonsoleWrite(u"Umbenennung läuft...");
  std::u16string ordner = ExtractFilePath(e.Indatei);
  // The user's log folder is made when a run first needs it; a failure
  // shows as the log's.
  TVorgaben vorgaben = GetVorgaben(fs);
  if (!vorgaben.LogOrdner.empty() && e.Logdatei == vorgaben.Logdatei) {
    std::u16string logOrdner = ExtractFilePath(e.Logdatei);
    logOrdner.pop_back();
    if (!DirectoryExists(fs, logOrdner)) (void)fs.ErstelleEigenenOrdner(logOrdner);
  }
  TRenameLog log(fs, e.Logdatei);
  TRenameLauf lauf{fs, e, bauer, log, zaehler};
  try {
    if (e.Unterordner)
      ScanOrdnerRekursiv(lauf, ordner);
    else
      ScanOrdner(lauf, ordner);
  } catch (...) {
    BeendeRename(log, e);
    throw;
  }
  BeendeRename(log, e);
  // A log that could not be kept counts as one failure.
  if (log.IsGescheitert()) ++zaehler.Fehlgeschlagen;
}

void ShowFehler(const std::u16string& typ, const std::u16string& meldung) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(typ + u": " + meldung);
}
}  // namespace

TEinstellungen InitProgramm() {
  TEinstellungen e;
  TVorgaben vorgaben = GetVorgaben(DateiSystem());
  e.Logdatei = vorgaben.Logdatei;
  e.Listendatei = vorgaben.Listendatei;
  KonsoleWriteLn();
  WriteProgrammKopf(Jahre, Version);
  KonsoleWriteLn();
  return e;
}

void RestoreFehlermodus() { ProzessSystem().SetFehlermodus(AlterFehlermodus); }

TZaehler RunUmbenennung(TDateiSystem& fs, const TEinstellungen& e) {
  TZaehler zaehler;
  ShowEinstellungen(e);
  {
    TStringList ersetzListe;
    if (!e.Ruecksetzen && !LoadListendatei(fs, e.Listendatei, ersetzListe)) {
      ++zaehler.Fehlgeschlagen;
      return zaehler;
    }
    if (!e.Testlauf) LoeseSeitendateiAuf(fs, e.Logdatei);
    {
      TFortschritt fortschritt(zaehler, e.Ruecksetzen);
      if (e.Testlauf) {
        RunTestlauf(fs, e, std::move(ersetzListe), zaehler);
      } else if (e.Ruecksetzen) {
        RunUndo(fs, e, zaehler);
      } else {
        TNamensBauer bauer(std::move(ersetzListe), e.GrossKlein);
        RunRename(fs, e, bauer, zaehler);
      }
    }
    KonsoleWriteLn();
  }
  ShowErgebnis(e, zaehler);
  return zaehler;
}

TExitCode ExitCodeVon(TPruefErgebnis ergebnis) {
  switch (ergebnis) {
    case TPruefErgebnis::Laufen:
    case TPruefErgebnis::Hilfe: return TExitCode::Ok;
    case TPruefErgebnis::Aufruffehler: return TExitCode::Aufruf;
    case TPruefErgebnis::Fehlt: return TExitCode::Fehler;
  }
  return TExitCode::Fehler;
}

TExitCode ExitCodeVon(const TZaehler& zaehler) {
  if (zaehler.Fehlgeschlagen > 0) return TExitCode::Fehler;
  if (zaehler.Abbruch) return TExitCode::Abbruch;
  return TExitCode::Ok;
}

int Hauptblock() {
  // Whatever ends the run before its outcome is known is a failure.
  TExitCode code = TExitCode::Fehler;
  try {
    AlterFehlermodus = ProzessSystem().SetFehlermodus(SEM_FAILCRITICALERRORS_);
    std::atexit(RestoreFehlermodus);
    TDateiSystem& fs = DateiSystem();
    TLangform langform = GetLangform();
    if (langform == TLangform::Version) {
      KonsoleWriteLn(ProgrammZeile(Version));
      return int(TExitCode::Ok);
    }
    TEinstellungen vorgaben = InitProgramm();
    if (langform == TLangform::Hilfe) {
      ShowHilfe(false, vorgaben);
      return int(TExitCode::Ok);
    }
    TPruefung pruefung = CheckParameter(fs, std::move(vorgaben));
    code = ExitCodeVon(pruefung.Ergebnis);
    if (pruefung.Ergebnis == TPruefErgebnis::Laufen) {
      code = TExitCode::Fehler;  // until the run comes back with its counts
      code = ExitCodeVon(RunUmbenennung(fs, pruefung.Einstellungen));
    }
  } catch (const EFehler& e) {
    try { ShowFehler(e.Typ(), e.Meldung()); } catch (...) {}
  } catch (const std::bad_alloc&) {
    try { ShowFehler(u"EOutOfMemory", u"Zu wenig Arbeitsspeicher"); } catch (...) {}
  } catch (const std::exception& e) {
    try { ShowFehler(u"Exception", Utf8ToU16(e.what())); } catch (...) {}
  }
  return int(code);
}
