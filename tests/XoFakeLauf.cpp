/*
 * Puts together one rename run over the fakes: the constructor sets the paths and the range, and
 * Lauf() joins settings, pairs, log and counts. The log is made on first need, so Logdatei must be
 * set before the first call of Protokoll() or Lauf().
 */
#include "XoFakeLauf.h"


TFakeLauf::TFakeLauf() {
  Fs.Ordner(u"C:\\Bin");
  Einstellungen.Indatei = u"C:\\M\\*.*";
  Einstellungen.Bereich = BereichDateien | BereichOrdner;
  Einstellungen.Logdatei = u"C:\\Bin\\umbenenner.log";
  Einstellungen.Listendatei = u"C:\\Bin\\umbenenner.dat";
}

void TFakeLauf::Paar(std::u16string_view suche, std::u16string_view ersatz) {
  Ersetz.emplace_back(suche);
  Ersetz.emplace_back(ersatz);
}

TRenameLog& TFakeLauf::Protokoll() {
  if (!FProtokoll) FProtokoll.emplace(Stoerung, Einstellungen.Logdatei);
  return *FProtokoll;
}

TRenameLauf& TFakeLauf::Lauf() {
  TRenameLog& log = Protokoll();
  FBauer.emplace(Ersetz, Einstellungen.GrossKlein);
  // The parts stay where they are: a new log or builder is seen through the
  // same references.
  if (!FLauf) FLauf.emplace(TRenameLauf{Stoerung, Einstellungen, *FBauer, log, Zaehler});
  return *FLauf;
}

TStringList TFakeLauf::LogZeilen() {
  if (!FProtokoll || FProtokoll->Zustand() == TLogZustand::Alte) return {};
  std::u16string datei = FProtokoll->Ziel();
  // In this state the new lines lie beside the target, in a file with ".neu" added to its name.
  if (FProtokoll->Zustand() == TLogZustand::Seitendatei) datei += u".neu";
  if (!Fs.Existiert(datei)) return {};
  return LiesLogZeilen(Fs.Inhalt(datei));
}
