#include "XoLogdatei.h"

#include <memory>

#include "../konsole/XoKonsole.h"
#include "../platform/XoPlatform.h"
#include "../program/XoLaufdaten.h"
#include "../system/XoLaufwerk.h"

namespace {
const std::string_view Bom = "\xFF\xFE";

void Pruefe(uint32_t fehler) {
  if (fehler != 0) throw EInOutError(fehler);
}

// The log file of the running rename run, written ahead of the moves. The
// file holds the byte-order mark and complete lines only, so that /R can
// always read it: a write that fails part-way is cut back.
class TVorausLog {
 public:
  void Vormerken(std::u16string_view zeile);
  void Bestaetigen();
  void Zuruecknehmen();
  // After the walk: the file holds every line of the run, or this raises
  // (and the file holds the lines written up to the failure). After a run
  // without renames the previous log is back. Runs once; later calls do
  // nothing.
  void Abschliessen(const TStringList& zeilen);
  // Abschliessen, with its errors dropped: for a way out on which the
  // console has failed, so that the renames still end up on record.
  void Notabschluss(const TStringList* zeilen);
  void Verwerfen() { *this = TVorausLog(); }

 private:
  void Beginnen();
  void Anlegen();
  void Schreibe(std::string_view bytes);
  void Stoerung();
  void StelleAlteHer();

  std::unique_ptr<TSchreibDatei> FDatei;
  bool FBegonnen = false;
  bool FAbgeschlossen = false;
  bool FGestoert = false;     // the file failed: the lines from here on only in LogListe
  bool FZeileDrin = false;    // the line of the current rename is in the file
  bool FHatteAlte = false;
  std::string FAlte;          // the previous log's bytes
  uint64_t FLaenge = 0;       // of the complete lines in the file
  uint64_t FLaengeVorZeile = 0;
  int64_t FZeilen = 0;        // renames done
  size_t FZeilenDrin = 0;     // ... whose lines are in the file (the first ones)
  std::string FPuffer;
};

TVorausLog VorausLog;

// Keeps the previous log in memory, then replaces it by a new one that holds
// the byte-order mark. A previous log that exists but cannot be read would
// be lost, so then nothing is written ahead.
void TVorausLog::Beginnen() {
  FBegonnen = true;
  uint32_t fehler = System().ReadDatei(Logdatei, FAlte);
  FHatteAlte = fehler == 0;
  if (!FHatteAlte) FAlte.clear();
  if (!FHatteAlte && fehler != WinFehler::FileNotFound && fehler != WinFehler::PathNotFound) {
    FGestoert = true;
    return;
  }
  try {
    Anlegen();
  } catch (const EFehler&) {
    FGestoert = true;
  }
}

// Creates the file (emptying an old one) with its byte-order mark. Raises.
void TVorausLog::Anlegen() {
  uint32_t fehler = 0;
  FDatei = System().CreateDatei(Logdatei, fehler);
  if (!FDatei) throw EInOutError(fehler ? fehler : WinFehler::Unbekannt);
  FLaenge = 0;
  Schreibe(Bom);
}

// Appends bytes; a write that fails is cut back to the complete lines
// before it, and raises.
void TVorausLog::Schreibe(std::string_view bytes) {
  if (uint32_t fehler = FDatei->Write(bytes)) {
    FDatei->Truncate(FLaenge);
    throw EInOutError(fehler);
  }
  FLaenge += bytes.size();
}

void TVorausLog::Vormerken(std::u16string_view zeile) {
  if (!FBegonnen) Beginnen();
  FLaengeVorZeile = FLaenge;
  FZeileDrin = false;
  if (FGestoert) return;
  EncodeLogZeile(zeile, FPuffer);
  try {
    Schreibe(FPuffer);
    FZeileDrin = true;
  } catch (const EFehler&) {
    FGestoert = true;
  }
}

// Once a rename happened the previous log is never put back.
void TVorausLog::Bestaetigen() {
  if (FZeilen++ == 0) std::string().swap(FAlte);
  if (FZeileDrin) ++FZeilenDrin;
  FZeileDrin = false;
}

void TVorausLog::Zuruecknehmen() {
  if (!FZeileDrin) return;  // also when there is no file
  FZeileDrin = false;
  FLaenge = FLaengeVorZeile;
  if (FDatei->Truncate(FLaenge) != 0) Stoerung();
}

// The line could not be taken back: it is cut off when the file is
// finished, and nothing more is written ahead.
void TVorausLog::Stoerung() {
  FGestoert = true;
  FDatei->Truncate(FLaenge);
}

void TVorausLog::StelleAlteHer() {
  FLaenge = 0;
  Pruefe(FDatei->Truncate(0));
  if (FHatteAlte) Schreibe(FAlte);
}

void TVorausLog::Abschliessen(const TStringList& zeilen) {
  if (FAbgeschlossen) return;
  FAbgeschlossen = true;
  if (FZeilen == 0 && FDatei) StelleAlteHer();
  if (FZeilen > 0 || (!FBegonnen && !IsBlank(JoinZeilen(zeilen)))) {
    // What the walk could not write: the lines after those in the file.
    if (FDatei && FGestoert) {
      // Whatever a failed write or cut left behind the complete lines goes.
      Pruefe(FDatei->Truncate(FLaenge));
      if (FLaenge == 0) Schreibe(Bom);  // the mark could not be written ahead
    } else if (!FDatei) {
      Anlegen();
      FZeilenDrin = 0;
    }
    for (size_t i = FZeilenDrin; i < zeilen.size(); ++i, ++FZeilenDrin) {
      EncodeLogZeile(zeilen[i], FPuffer);
      Schreibe(FPuffer);
    }
  }
  FDatei.reset();
}

void TVorausLog::Notabschluss(const TStringList* zeilen) {
  static const TStringList keine;
  try {
    Abschliessen(zeilen ? *zeilen : keine);  // both lvalues: the run's lines are not copied
  } catch (const std::exception&) {
  }
}

// Finishes the file and drops the write-ahead state on every way out of
// SaveLogdatei, also when the console fails before the file is finished.
struct TVerwerfen {
  ~TVerwerfen() {
    VorausLog.Notabschluss(LogListe);
    VorausLog.Verwerfen();
  }
};

bool IsFeldTrenner(char16_t c) { return c == u'\t' || c == u'|'; }

// The field that begins at or after i (separators before it skipped); empty
// at the end of the line. Leaves i behind the field.
std::u16string_view NaechstesFeld(std::u16string_view zeile, size_t& i) {
  while (i < zeile.size() && IsFeldTrenner(zeile[i])) ++i;
  size_t start = i;
  while (i < zeile.size() && !IsFeldTrenner(zeile[i])) ++i;
  return zeile.substr(start, i - start);
}

// Trim without a copy.
std::u16string_view Getrimmt(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}
}  // namespace

void LogZeileVormerken(std::u16string_view zeile) { VorausLog.Vormerken(zeile); }
void LogZeileBestaetigen() { VorausLog.Bestaetigen(); }
void LogZeileZuruecknehmen() { VorausLog.Zuruecknehmen(); }
void LogdateiVerwerfen() { VorausLog.Verwerfen(); }

std::string EncodeLogZeile(std::u16string_view zeile) {
  std::string bytes;
  EncodeLogZeile(zeile, bytes);
  return bytes;
}

void EncodeLogZeile(std::u16string_view zeile, std::string& bytes) {
  // Every character gives two bytes, a line break four.
  bytes.resize(4 * zeile.size() + 4);
  size_t n = 0;
  auto schreibe = [&](char16_t c) {
    bytes[n++] = static_cast<char>(c & 0xFF);
    bytes[n++] = static_cast<char>(c >> 8);
  };
  for (size_t i = 0; i < zeile.size() && zeile[i] != u'\0'; ++i) {
    char16_t c = zeile[i];
    if (c == u'\r' && i + 1 < zeile.size() && zeile[i + 1] == u'\n') continue;
    if (c == u'\r' || c == u'\n') {
      schreibe(u'\r');
      c = u'\n';
    }
    schreibe(c);
  }
  schreibe(u'\r');
  schreibe(u'\n');
  bytes.resize(n);
}

void SaveLogdatei() {
  TVerwerfen verwerfen;
  try {
    KonsoleWrite(Format(u"Speichere Logdatei \"%s\"...", {Logdatei}));
    VorausLog.Abschliessen(*LogListe);
    if (GetDateiGroesse(Logdatei) == 0) System().DeleteDatei(Logdatei);
    KonsoleWriteLn(u"OK.");
  } catch (const std::exception&) {
    MessageBeep();
    KonsoleWriteLn(u"Fehler!");
    KonsoleWriteLn(Format(u"Die Logdatei \"%s\" konnte nicht erstellt werden!", {Logdatei}));
  }
}

void TeileLogZeile(std::u16string_view zeile, std::u16string& feld1, std::u16string& feld2) {
  size_t i = 0;
  feld1.assign(Getrimmt(NaechstesFeld(zeile, i)));
  feld2.assign(Getrimmt(NaechstesFeld(zeile, i)));
}

std::u16string GetLogFeld(std::u16string_view zeile, int n) {
  size_t i = 0;
  std::u16string_view feld;
  for (int k = 1; k <= n; ++k) feld = NaechstesFeld(zeile, i);
  return std::u16string(Getrimmt(feld));
}
