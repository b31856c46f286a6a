// The preview (/T): the real walk and rename step, or the real undo, over a
// view of the file system that notes every move in memory (TTestlaufSicht),
// with a record that writes nothing and shows each rename as one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"
#include "system/XoLaufdaten.h"

class TDateiSystem;

// The record of a preview: nothing is written; each rename that the run
// would do is shown as it happens. Which files are the log's, the walk
// learns as the real log would tell it.
class TTestlaufLog : public TLogSchreiber {
 public:
  TTestlaufLog(TDateiSystem& sicht, std::u16string_view logdatei) : FLog(sicht, logdatei) {}
  bool IsGescheitert() const override { return false; }
  int64_t Umbenennungen() const override { return FUmbenennungen; }
  bool Vormerken(std::u16string_view zeile) override;
  bool Bestaetigen() override;
  void Zuruecknehmen() override {}
  bool IsEigeneDatei(std::u16string_view pfad, std::u16string_view name) override {
    return FLog.IsEigeneDatei(pfad, name);
  }

 private:
  TRenameLog FLog;  // never written: it only knows the log's files
  std::u16string FZeile;
  int64_t FUmbenennungen = 0;
};

// One line of a preview: "<path>" -> "<new name>".
void ZeigeTestlaufZeile(std::u16string_view pfad, std::u16string_view neuerName);
// A refusal that the run would report: its message, on a line of its own,
// without the key wait.
void ZeigeTestlaufMeldung(std::u16string_view meldung);

// The preview of a run with these settings in fs, counting in zaehler what
// the run would rename; the pairs are those of the list file.
void RunTestlauf(TDateiSystem& fs, const TEinstellungen& einstellungen, TStringList ersetzListe,
                 TZaehler& zaehler);
