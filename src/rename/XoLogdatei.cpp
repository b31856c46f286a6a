#include "rename/XoLogdatei.h"

#include <optional>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "system/XoHilfen.h"
#include "system/XoLaufwerk.h"

namespace {
const std::string_view Bom = "\xFF\xFE";
const std::u16string_view SeitenEndung = u".neu";

// The first line of a side file's bytes, when it is complete.
bool ErsteZeile(std::string_view bytes, std::u16string& zeile) {
  zeile.clear();
  if (!bytes.starts_with(Bom)) return false;
  for (size_t i = Bom.size(); i + 1 < bytes.size(); i += 2) {
    char16_t c = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    if (c == u'\n' && !zeile.empty() && zeile.back() == u'\r') {
      zeile.pop_back();
      return true;
    }
    zeile += c;
  }
  return false;
}

bool IsDa(TDateiSystem& fs, std::u16string_view pfad) { return bool(fs.GetAttribute(pfad, false)); }

// Did the move of a side file's first line happen? Its new path is there
// and its old one is gone.
bool IsGeschehen(TDateiSystem& fs, std::string_view bytes) {
  std::u16string zeile;
  if (!ErsteZeile(bytes, zeile)) return false;
  TLogPfade p = TeileLogZeile(zeile);
  return !p.Alt.empty() && !p.Neu.empty() && IsDa(fs, p.Neu) && !IsDa(fs, p.Alt);
}

// The file the log is written to: a log that is a link is written where it
// points, and one that exists keeps its name as the folder holds it. A path
// that names a folder stays as it is (and cannot be written).
std::u16string ZielPfad(TDateiSystem& fs, std::u16string_view pfad) {
  std::u16string ziel = fs.GetFullPath(pfad).Oder({});
  if (ziel.empty()) ziel = pfad;
  if (ExtractFileName(ziel).empty()) return ziel;  // no file: the log fails at its open
  TOder<uint32_t> a = fs.GetAttribute(ziel, false);
  if (!a || (*a & faDirectory)) return ziel;
  TOder<TDateiIdentitaet> id = fs.GetIdentitaet(ziel, true);
  if (!id || id->Pfad.empty()) return ziel;
  // A link (also one that Wine shows as a plain file) leads elsewhere.
  if ((*a & faReparsePoint) || !SameTextAscii(ExtractFilePath(id->Pfad), ExtractFilePath(ziel))) return id->Pfad;
  return ExtractFilePath(ziel) + ExtractFileName(id->Pfad);
}

// Could the bytes be a side file that a run left: empty, or the byte-order
// mark and at most one line, the last one perhaps cut short. Anything else
// is somebody's file, which no run may empty or remove.
bool IsSeitendateiInhalt(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (!bytes.starts_with(Bom)) return false;
  for (size_t i = Bom.size(); i + 3 < bytes.size(); i += 2)
    if (bytes.substr(i, 4) == std::string_view("\r\0\n\0", 4)) return i + 4 == bytes.size();
  return true;
}

// A side file whose first line's move happened is the log of a run that
// died before its replace: it takes the log's place, and true. Closes it
// then.
std::optional<TErgebnis> Uebernimm(TDateiSystem& fs, std::unique_ptr<THalteDatei>& datei, std::string_view inhalt,
                                   std::u16string_view ziel) {
  if (!IsGeschehen(fs, inhalt)) return std::nullopt;
  TErgebnis e = datei->Ersetze(ziel);
  datei.reset();
  return e;
}

// Codes with which the replace fails while another program has the
// previous log open (an indexer, a virus scanner, an editor).
bool IsGehaltenFehler(uint32_t fehler) {
  return fehler == WinFehler::SharingViolation || fehler == WinFehler::AccessDenied ||
         fehler == WinFehler::LockViolation;
}

// The pauses between the replace's attempts while the previous log is held:
// about two seconds in all.
constexpr uint32_t ErsetzPausen[] = {5, 10, 20, 40, 80, 160, 320, 500, 500, 500};

// Codes whose cause the message "cannot be created" tells by itself; any
// other is named beside it.
bool IsGewoehnlicherFehler(uint32_t fehler) {
  switch (fehler) {
    case WinFehler::FileNotFound:
    case WinFehler::PathNotFound:
    case WinFehler::AccessDenied:
    case WinFehler::SharingViolation:
    case WinFehler::LockViolation:
    case WinFehler::WriteFault:
    case WinFehler::ReadFault:
    case WinFehler::HandleDiskFull:
    case WinFehler::DiskFull:
    case WinFehler::FileExists:
    case WinFehler::InvalidName:
    case WinFehler::BadPathname:
    case WinFehler::FilenameExcedRange:
    case WinFehler::Unbekannt:
      return true;
    default:
      return false;
  }
}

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

void EncodeLogZeile(std::u16string_view zeile, std::string& bytes) {
  // Every character gives two bytes, a line break four.
  bytes.resize(4 * zeile.size() + 4);
  char* const anfang = bytes.data();
  char* aus = anfang;
  auto schreibe = [&](char16_t c) { aus = SchreibeUtf16LE(aus, c); };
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
  bytes.resize(static_cast<size_t>(aus - anfang));
}

TRenameLog::TRenameLog(TDateiSystem& fs, std::u16string_view pfad) : Fs(fs), FZiel(ZielPfad(fs, pfad)) {
  if (ExtractFileName(FZiel).empty()) return;
  FSeite = FZiel + std::u16string(SeitenEndung);
  MerkeIdentitaet(FZiel, true);
  MerkeIdentitaet(FSeite, false);
  const std::u16string voll = Fs.GetFullPath(pfad).Oder({});
  if (!voll.empty() && voll != FZiel) {
    MerkeIdentitaet(voll, false);  // a link that stands for the log
    MerkeOrdner(voll);
  }
  MerkeOrdner(FZiel);
}

TRenameLog::~TRenameLog() { Schliessen(); }

void TRenameLog::MerkeIdentitaet(std::u16string_view pfad, bool linkFolgen) {
  TOder<TDateiIdentitaet> id = Fs.GetIdentitaet(pfad, linkFolgen);
  if (!id) return;
  FEigene.push_back(std::move(*id));
  FEigeneNamen.push_back(ExtractFileName(pfad));
}

// Every folder on the way to the log, links as themselves.
void TRenameLog::MerkeOrdner(std::u16string_view pfad) {
  std::u16string ordner(pfad);
  for (;;) {
    ordner = ExtractFilePath(ordner);
    while (!ordner.empty() && ordner.back() == u'\\') ordner.pop_back();
    if (ExtractFileName(ordner).empty()) return;  // the root, or a path without folders
    MerkeIdentitaet(ordner, false);
  }
}

// Opens the side file, held against other runs, and checks that no other
// run holds the log itself (the side file of a run after its first move).
// A side file with a first line whose move happened is the log of a run that
// died before its replace: it takes the log's place first.
void TRenameLog::Oeffnen() {
  // No name to write to (an empty /E): nothing may be made elsewhere.
  if (ExtractFileName(FZiel).empty()) return Scheitern(WinFehler::InvalidName);
  TOder<uint32_t> a = Fs.GetAttribute(FZiel, true);
  if (a && (*a & faDirectory)) return Scheitern(WinFehler::AccessDenied);
  std::string inhalt;
  for (int runde = 0; runde < 2 && !FDatei; ++runde) {
    TOder<std::unique_ptr<THalteDatei>> offen = Fs.OpenDateiExklusiv(FSeite);
    if (!offen) return Scheitern(offen.Fehler());
    FDatei = std::move(*offen);
    MerkeIdentitaet(FSeite, false);
    TOder<std::string> gelesen = FDatei->Lies();
    if (!gelesen || !IsSeitendateiInhalt(*gelesen)) {
      FDatei.reset();
      return Scheitern(gelesen ? WinFehler::FileExists : gelesen.Fehler());
    }
    inhalt = std::move(*gelesen);
    // A log that cannot be opened to ask is held by nobody.
    if (Fs.IsDateiGehalten(FZiel).Oder(false)) {
      if (inhalt.empty()) (void)FDatei->Loesche();
      FDatei.reset();  // what a dead run left in it stays for a later run
      return Scheitern(WinFehler::SharingViolation);
    }
    if (auto e = Uebernimm(Fs, FDatei, inhalt, FZiel); e && !*e) return Scheitern(e->Fehler());
  }
  if (!FDatei) return Scheitern(WinFehler::Unbekannt);
  FLaenge = 0;
  if (!inhalt.empty()) {
    if (TErgebnis e = FDatei->Truncate(0); !e) return Scheitern(e.Fehler());
  }
  if (Schreibe(Bom)) FZustand = TLogZustand::Seitendatei;
}

// Appends bytes; a write that fails is cut back to the complete lines
// before it, and the log fails.
bool TRenameLog::Schreibe(std::string_view bytes) {
  if (TErgebnis e = FDatei->Write(bytes); !e) {
    (void)FDatei->Truncate(FLaenge);
    Scheitern(e.Fehler());
    return false;
  }
  FLaenge += bytes.size();
  return true;
}

void TRenameLog::Scheitern(uint32_t fehler) {
  FZustand = TLogZustand::Gescheitert;
  if (!FFehler) FFehler = fehler ? fehler : WinFehler::Unbekannt;
}

bool TRenameLog::Vormerken(std::u16string_view zeile) {
  if (FZustand == TLogZustand::Alte) Oeffnen();
  if (FZustand == TLogZustand::Gescheitert) return false;
  FLaengeVorZeile = FLaenge;
  EncodeLogZeile(zeile, FPuffer);
  FZeileDrin = Schreibe(FPuffer);
  FZeileGezaehlt = false;
  return FZeileDrin;
}

bool TRenameLog::Bestaetigen() {
  ++FUmbenennungen;
  if (FZustand == TLogZustand::Seitendatei) {
    TErgebnis e = FDatei->Ersetze(FZiel);
    for (uint32_t pause : ErsetzPausen) {
      if (e || !IsGehaltenFehler(e.Fehler())) break;
      ProzessSystem().Warte(pause);
      e = FDatei->Ersetze(FZiel);
    }
    if (!e) {
      FFremdGehalten = IsGehaltenFehler(e.Fehler()) && FFehler == 0;
      Scheitern(e.Fehler());
      FZeileGezaehlt = true;
      return false;
    }
    FZustand = TLogZustand::Ersetzt;
  }
  FZeileDrin = false;
  return true;
}

// A line that cannot be cut off would name a move that did not happen: the
// log fails, and the file keeps the line (which /R passes over, its entry
// having the old path).
void TRenameLog::Zuruecknehmen() {
  if (!FZeileDrin) return;
  FZeileDrin = false;
  if (FZeileGezaehlt) --FUmbenennungen;
  FZeileGezaehlt = false;
  FLaenge = FLaengeVorZeile;
  if (TErgebnis e = FDatei->Truncate(FLaenge); !e) Scheitern(e.Fehler());
}

bool TRenameLog::IsEigeneDatei(std::u16string_view pfad, std::u16string_view name) {
  bool namensgleich = false;
  for (const auto& eigener : FEigeneNamen) namensgleich = namensgleich || SameTextAscii(name, eigener);
  if (!namensgleich) return false;
  TOder<TDateiIdentitaet> id = Fs.GetIdentitaet(pfad, false);
  if (!id) return false;
  for (const auto& eigene : FEigene)
    if (eigene == *id) return true;
  return false;
}

// A side file that records no move goes. One that records a move its
// replace could not follow stays for the next run.
void TRenameLog::Schliessen() {
  if (FDatei && FZustand != TLogZustand::Ersetzt && FUmbenennungen == 0) (void)FDatei->Loesche();
  FDatei.reset();
}

void TRenameLog::Abschliessen() {
  Schliessen();
  if (FZustand == TLogZustand::Gescheitert) throw EInOutError(FFehler);
}

void LoeseSeitendateiAuf(TDateiSystem& fs, std::u16string_view pfad) {
  const std::u16string ziel = ZielPfad(fs, pfad), seite = ziel + std::u16string(SeitenEndung);
  if (ExtractFileName(ziel).empty() || !IsDa(fs, seite)) return;
  TOder<std::unique_ptr<THalteDatei>> datei = fs.OpenDateiExklusiv(seite);
  if (!datei) return;
  TOder<std::string> inhalt = (*datei)->Lies();
  if (!inhalt || !IsSeitendateiInhalt(*inhalt) || fs.IsDateiGehalten(ziel).Oder(false)) return;
  if (!Uebernimm(fs, *datei, *inhalt, ziel)) (void)(*datei)->Loesche();
}

void SaveLogdatei(TRenameLog& log, std::u16string_view logdatei) {
  try {
    KonsoleWrite(Format(u"Speichere Logdatei \"%s\"...", {logdatei}));
    log.Abschliessen();
    // The size of the file itself: a link's own size says nothing of it.
    if (GetDateiGroesse(log.System(), log.Ziel()) == 0) (void)log.System().DeleteDatei(log.Ziel());
    KonsoleWriteLn(u"OK.");
  } catch (const std::exception&) {
    MessageBeep();
    KonsoleWriteLn(u"Fehler!");
    if (log.IsFremdGehalten()) {
      KonsoleWriteLn(Format(u"Die Logdatei \"%s\" wird von einem anderen Programm benutzt!", {logdatei}));
      return;
    }
    KonsoleWriteLn(Format(u"Die Logdatei \"%s\" konnte nicht erstellt werden!", {logdatei}));
    if (!IsGewoehnlicherFehler(log.Fehler())) KonsoleWriteLn(Format(u"Ursache: E/A-Fehler %s", {IntToStr(log.Fehler())}));
  }
}

TLogPfade TeileLogZeile(std::u16string_view zeile) {
  size_t i = 0;
  TLogPfade p;
  p.Alt.assign(Getrimmt(NaechstesFeld(zeile, i)));
  p.Neu.assign(Getrimmt(NaechstesFeld(zeile, i)));
  return p;
}
