#include "program/XoProgramm.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "rename/XoLogdatei.h"
#include "rename/XoScan.h"
#include "rename/XoUndo.h"
#include "replace/XoListendatei.h"
#include "program/XoCheckParameter.h"
#include "program/XoErgebnis.h"
#include "program/XoLaufdaten.h"

namespace {
const char16_t* const Jahre = u"2010-2025";
const char16_t* const Version = u"V1.20";

// Owns ErsetzListe for the length of one run and releases it on every way
// out.
class TRunListen {
 public:
  TRunListen() { ErsetzListe = &FErsetz; }
  ~TRunListen() { ErsetzListe = nullptr; }

 private:
  TStringList FErsetz;
};

void RunUndo() {
  KonsoleWrite(u"Rückumbenennung läuft...");
  UndoUmbenennung();
  KonsoleWriteLn();
}

// Ends the progress line and saves the log. The log is saved also when the
// console fails, so that every rename stays on record.
void BeendeRename(TRenameLog& log) {
  try {
    KonsoleWriteLn();
  } catch (...) {
    SaveLogdatei(log);
    throw;
  }
  SaveLogdatei(log);
}

// The run owns its log from the walk's start to the save.
void RunRename() {
  KonsoleWrite(u"Umbenennung läuft...");
  std::u16string ordner = ExtractFilePath(Indatei);
  TRenameLog log(Logdatei);
  try {
    if (Unterordner)
      ScanOrdnerRekursiv(ordner, log);
    else
      ScanOrdner(ordner, log);
  } catch (...) {
    BeendeRename(log);
    throw;
  }
  BeendeRename(log);
}

void ShowFehler(const std::u16string& typ, const std::u16string& meldung) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(typ + u": " + meldung);
}
}  // namespace

void InitProgramm() {
  ResetLaufdaten();
  std::u16string programm = ProzessSystem().GetProgrammPfad();
  Logdatei = ChangeFileExt(programm, u".log");
  Listendatei = ChangeFileExt(programm, u".dat");
  KonsoleWriteLn();
  WriteProgrammKopf(Jahre, Version);
  KonsoleWriteLn();
}

void RestoreFehlermodus() { ProzessSystem().SetFehlermodus(AlterFehlermodus); }

void RunUmbenennung() {
  ShowEinstellungen();
  {
    TRunListen listen;
    if (!LoadListendatei()) return;
    // Where a replace or a read depends on the flags (Windows); a POSIX log's
    // mode never stands in the way, and stays as it is.
    if (DateiSystem().IsAttributeLoeschenVorMove()) DateiSystem().SetAttribute(Logdatei, 0);
    LoeseSeitendateiAuf(Logdatei);
    if (Ruecksetzen)
      RunUndo();
    else
      RunRename();
    KonsoleWriteLn();
  }
  ShowErgebnis();
}

int Hauptblock() {
  try {
    AlterFehlermodus = ProzessSystem().SetFehlermodus(SEM_FAILCRITICALERRORS_);
    std::atexit(RestoreFehlermodus);
    InitProgramm();
    if (CheckParameter()) RunUmbenennung();
  } catch (const EFehler& e) {
    try { ShowFehler(e.Typ(), e.Meldung()); } catch (...) {}
  } catch (const std::bad_alloc&) {
    try { ShowFehler(u"EOutOfMemory", u"Zu wenig Arbeitsspeicher"); } catch (...) {}
  } catch (const std::exception& e) {
    try { ShowFehler(u"Exception", Utf8ToU16(e.what())); } catch (...) {}
  }
  return 0;
}
