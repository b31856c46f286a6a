#include "XoLogdatei.h"

#include <memory>

#include "../konsole/XoKonsole.h"
#include "../platform/XoPlatform.h"
#include "../program/XoLaufdaten.h"
#include "../replace/XoTextDatei.h"
#include "../system/XoLaufwerk.h"

namespace {
const std::string_view Bom = "\xFF\xFE";

void Pruefe(uint32_t fehler) {
  if (fehler != 0) throw EInOutError(fehler);
}

// The log file of the running rename run, written ahead of the moves.
class TVorausLog {
 public:
  void Vormerken(std::u16string_view zeile);
  void Bestaetigen();
  void Zuruecknehmen();
  // Ends the writing ahead; true when the file on disk holds every line of
  // the run. After a run without renames the previous log is back. Raises
  // when that fails.
  bool Abschliessen();
  void Verwerfen() { *this = TVorausLog(); }

 private:
  void Beginnen();
  void Stoerung();
  void StelleAlteHer();

  std::unique_ptr<TSchreibDatei> FDatei;
  bool FBegonnen = false;
  bool FGestoert = false;  // the file failed: lines only in LogListe
  bool FHatteAlte = false;
  std::string FAlte;  // the previous log's bytes
  uint64_t FLaenge = 0;
  uint64_t FLaengeVorZeile = 0;
  int64_t FZeilen = 0;  // renames done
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
  FDatei = System().CreateDatei(Logdatei, fehler);
  if (!FDatei) {
    FGestoert = true;
    return;
  }
  if (FDatei->Write(Bom) != 0) return Stoerung();
  FLaenge = Bom.size();
}

void TVorausLog::Vormerken(std::u16string_view zeile) {
  if (!FBegonnen) Beginnen();
  FLaengeVorZeile = FLaenge;
  if (FGestoert) return;
  EncodeLogZeile(zeile, FPuffer);
  if (FDatei->Write(FPuffer) != 0) return Stoerung();
  FLaenge += FPuffer.size();
}

// Once a rename happened the previous log is never put back.
void TVorausLog::Bestaetigen() {
  if (FZeilen++ == 0) std::string().swap(FAlte);
}

void TVorausLog::Zuruecknehmen() {
  if (FGestoert || !FDatei) return;
  if (FDatei->Truncate(FLaengeVorZeile) != 0) return Stoerung();
  FLaenge = FLaengeVorZeile;
}

// A write failed, perhaps part-way: the file is cut back to its complete
// lines if it can be, and written no more.
void TVorausLog::Stoerung() {
  FGestoert = true;
  FDatei->Truncate(FLaengeVorZeile);
}

void TVorausLog::StelleAlteHer() {
  Pruefe(FDatei->Truncate(0));
  if (FHatteAlte) Pruefe(FDatei->Write(FAlte));
}

bool TVorausLog::Abschliessen() {
  bool vollstaendig = FBegonnen && !FGestoert && FZeilen > 0;
  if (FDatei && FZeilen == 0) StelleAlteHer();
  FDatei.reset();
  return vollstaendig;
}

// Ends the writing ahead on every way out of SaveLogdatei, also when the
// console failed before the log was finished.
struct TVerwerfen {
  ~TVerwerfen() {
    try {
      VorausLog.Abschliessen();
    } catch (const std::exception&) {
    }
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
    if (!VorausLog.Abschliessen()) {
      std::u16string text = JoinZeilen(*LogListe);
      if (!IsBlank(text)) SaveTextDatei(Logdatei, text, dtUnicode);
    }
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
