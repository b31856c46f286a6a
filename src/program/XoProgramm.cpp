#include "program/XoProgramm.h"

#include <cstdlib>
#include <new>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "program/XoCheckParameter.h"
#include "program/XoErgebnis.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"
#include "rename/XoTestlauf.h"
#include "rename/XoUndo.h"
#include "replace/XoListendatei.h"
#include "replace/XoNeuerName.h"

namespace {
const char16_t* const Jahre = u"2010-2025";
const char16_t* const Version = u"V1.20";

// The error mode in force before the program set its own. Kept here, not
// handed on: the exit procedure that puts it back takes no arguments.
uint32_t AlterFehlermodus = 0;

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
}

void ShowFehler(const std::u16string& typ, const std::u16string& meldung) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(typ + u": " + meldung);
}
}  // namespace

TEinstellungen InitProgramm() {
  TEinstellungen e;
  std::u16string programm = ProzessSystem().GetProgrammPfad();
  e.Logdatei = ChangeFileExt(programm, u".log");
  e.Listendatei = ChangeFileExt(programm, u".dat");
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
    // Where a replace or a read depends on the flags (Windows); a POSIX log's
    // mode never stands in the way, and stays as it is. A preview touches
    // neither the log nor a side file.
    if (!e.Testlauf && fs.IsAttributeLoeschenVorMove()) (void)fs.SetAttribute(e.Logdatei, 0);
    if (!e.Testlauf) LoeseSeitendateiAuf(fs, e.Logdatei);
    if (e.Testlauf) {
      RunTestlauf(fs, e, std::move(ersetzListe), zaehler);
    } else if (e.Ruecksetzen) {
      RunUndo(fs, e, zaehler);
    } else {
      TNamensBauer bauer(std::move(ersetzListe), e.GrossKlein);
      RunRename(fs, e, bauer, zaehler);
    }
    KonsoleWriteLn();
  }
  ShowErgebnis(e, zaehler);
  return zaehler;
}

int Hauptblock() {
  try {
    AlterFehlermodus = ProzessSystem().SetFehlermodus(SEM_FAILCRITICALERRORS_);
    std::atexit(RestoreFehlermodus);
    TDateiSystem& fs = DateiSystem();
    TPruefung pruefung = CheckParameter(fs, InitProgramm());
    if (pruefung.Ergebnis == TPruefErgebnis::Laufen) RunUmbenennung(fs, pruefung.Einstellungen);
  } catch (const EFehler& e) {
    try { ShowFehler(e.Typ(), e.Meldung()); } catch (...) {}
  } catch (const std::bad_alloc&) {
    try { ShowFehler(u"EOutOfMemory", u"Zu wenig Arbeitsspeicher"); } catch (...) {}
  } catch (const std::exception& e) {
    try { ShowFehler(u"Exception", Utf8ToU16(e.what())); } catch (...) {}
  }
  return 0;
}
