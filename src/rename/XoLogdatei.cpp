#include "rename/XoLogdatei.h"

#include <bit>
#include <cstring>

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "system/XoHilfen.h"
#include "system/XoLaufwerk.h"

namespace {
const std::string_view Bom = "\xFF\xFE";

// The most a side file can hold: the mark and one line of two paths.
constexpr uint64_t SeitenGrenze = uint64_t(1) << 20;

// Is the entry there, as itself (a link whose target is missing too)?
bool IsDa(TDateiSystem& fs, std::u16string_view pfad) { return bool(fs.GetAttribute(pfad, false)); }

// Is the name, as the folder holds it letter for letter, among its entries?
bool HatGenauName(TDateiSystem& fs, std::u16string_view pfad) {
  const std::u16string name = ExtractFileName(pfad);
  bool da = false;
  (void)fs.ListEintraege(ExtractFilePath(pfad) + u"*", [&](const TVerzeichnisEintrag& e) { da = da || e.Name == name; });
  return da;
}

// Did the move of a side file's line happen? Its new path is there and its
// old one is gone. Where both paths reach one entry, the file system ignores
// letter case (or the two are links of one file), and the name the folder
// holds decides.
bool IsGeschehen(TDateiSystem& fs, const TLogPfade& p) {
  if (!IsDa(fs, p.Neu)) return false;
  if (!IsDa(fs, p.Alt)) return true;
  TOder<TDateiIdentitaet> alt = fs.GetIdentitaet(p.Alt, false), neu = fs.GetIdentitaet(p.Neu, false);
  if (!alt || !neu || !(*alt == *neu)) return false;
  return !HatGenauName(fs, p.Alt) && HatGenauName(fs, p.Neu);
}

// The file the log is written to: a log that is a link is written where it
// points, and one that exists keeps its name as the folder holds it. A path
// that names a folder stays as it is (and cannot be written). A link that
// belongs neither to the runner nor to the administrator is not followed:
// fremd, and the path stays as it is.
std::u16string ZielPfad(TDateiSystem& fs, std::u16string_view pfad, bool& fremd) {
  fremd = false;
  std::u16string ziel = fs.GetFullPath(pfad).Oder({});
  if (ziel.empty()) ziel = pfad;
  if (ExtractFileName(ziel).empty()) return ziel;  // no file: the log fails at its open
  TOder<uint32_t> a = fs.GetAttribute(ziel, false);
  if (!a) return ziel;
  if (TOder<TDateiIdentitaet> selbst = fs.GetIdentitaet(ziel, false); selbst && selbst->IsLink && !selbst->IsVertraut) {
    fremd = true;
    return ziel;
  }
  if (*a & faDirectory) return ziel;
  TOder<TDateiIdentitaet> id = fs.GetIdentitaet(ziel, true);
  if (!id || id->Pfad.empty()) return ziel;
  // A link (also one that Wine shows as a plain file) leads elsewhere.
  if ((*a & faReparsePoint) || !SameTextAscii(ExtractFilePath(id->Pfad), ExtractFilePath(ziel))) return id->Pfad;
  return ExtractFilePath(ziel) + ExtractFileName(id->Pfad);
}

// Is the content exactly what a run leaves in a side file: the mark and one
// whole line of two paths in one folder, as the rename step writes it (then
// p holds them), or the mark alone, after a run took its only line back
// (then p is empty)? Nothing else is taken for a side file: an empty file,
// a text of other lines, a line cut short or one that leaves its folder is
// somebody's file, which no run may take over, empty or remove. Zero bytes
// alone may follow: a run killed while its file was mapped leaves the rest
// of the chunk that way.
bool IsSeitendateiInhalt(TDateiSystem& fs, std::string_view bytes, TLogPfade& p) {
  p = {};
  for (size_t i = Bom.size(); i + 1 < bytes.size(); i += 2) {
    if (bytes[i] != '\0' || bytes[i + 1] != '\0') continue;
    if (bytes.find_first_not_of('\0', i) == std::string_view::npos) bytes = bytes.substr(0, i);
    break;
  }
  if (bytes == Bom) return true;
  if (!bytes.starts_with(Bom) || bytes.size() % 2 != 0) return false;
  std::u16string zeile;
  for (size_t i = Bom.size(); i < bytes.size(); i += 2) zeile += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  if (!zeile.ends_with(u"\r\n")) return false;
  zeile.resize(zeile.size() - 2);
  if (FindeBruchOderNull(zeile) != std::u16string::npos) return false;
  p = TeileLogZeile(zeile);
  return p.Alt + u"\t" + p.Neu == zeile && IsImSelbenOrdner(fs, p);
}

enum class TSeitenLage { Keine, Geloest, Bleibt, Fremd };

// A side file left by a run that died between its first move and the
// replace takes the log's place when that move happened, and goes when it
// did not. Only a plain file of the runner's with exactly a run's content
// is touched; one that a running run holds stays.
TSeitenLage LoeseAuf(TDateiSystem& fs, const std::u16string& ziel, const std::u16string& seite) {
  if (!IsDa(fs, seite)) return TSeitenLage::Keine;
  TOder<std::unique_ptr<THalteDatei>> datei = fs.OpenDateiExklusiv(seite);
  if (!datei) {
    if (datei.Fehler() == WinFehler::FileNotFound) return TSeitenLage::Keine;
    return datei.Fehler() == WinFehler::SharingViolation ? TSeitenLage::Bleibt : TSeitenLage::Fremd;
  }
  TOder<std::string> inhalt = (*datei)->Lies(SeitenGrenze);
  TLogPfade p;
  if (!inhalt) return inhalt.Fehler() == WinFehler::FileTooLarge ? TSeitenLage::Fremd : TSeitenLage::Bleibt;
  if (!IsSeitendateiInhalt(fs, *inhalt, p)) return TSeitenLage::Fremd;
  if (fs.IsDateiGehalten(ziel).Oder(false)) return TSeitenLage::Bleibt;
  TErgebnis e = !p.Neu.empty() && IsGeschehen(fs, p) ? (*datei)->Ersetze(ziel) : (*datei)->Loesche();
  return e ? TSeitenLage::Geloest : TSeitenLage::Bleibt;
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
  // A line without a break or U+0000, as every rename writes one, is its
  // code units as a little-endian machine keeps them.
  if (std::endian::native == std::endian::little && FindeBruchOderNull(zeile) == std::u16string_view::npos) {
    const size_t n = 2 * zeile.size();
    bytes.resize(n + 4);
    if (n) std::memcpy(bytes.data(), zeile.data(), n);
    std::memcpy(bytes.data() + n, "\r\0\n\0", 4);
    return;
  }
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

TRenameLog::TRenameLog(TDateiSystem& fs, std::u16string_view pfad) : Fs(fs), FZiel(ZielPfad(fs, pfad, FLinkFremd)) {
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

TRenameLog::~TRenameLog() { Schliessen(false); }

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

// Creates the side file with the mark and the first line in it, held
// against other runs, and checks that no other run holds the log itself
// (the side file of a run after its first move, or an undo). A side file
// that a dead run left is resolved first.
void TRenameLog::Oeffnen(std::string_view ersteZeile) {
  // No name to write to (an empty /E): nothing may be made elsewhere.
  if (ExtractFileName(FZiel).empty()) return Scheitern(WinFehler::InvalidName);
  if (FLinkFremd) return Scheitern(WinFehler::AccessDenied);
  TOder<uint32_t> a = Fs.GetAttribute(FZiel, true);
  if (a && (*a & faDirectory)) return Scheitern(WinFehler::AccessDenied);
  (void)LoeseAuf(Fs, FZiel, FSeite);
  std::string inhalt(Bom);
  inhalt += ersteZeile;
  TOder<std::unique_ptr<THalteDatei>> neu = Fs.CreateDateiExklusiv(FSeite, inhalt);
  if (!neu) {
    // A file that nobody holds is somebody's, and stays.
    const bool gehalten = neu.Fehler() == WinFehler::FileExists && Fs.IsDateiGehalten(FSeite).Oder(false);
    return Scheitern(gehalten ? WinFehler::SharingViolation : neu.Fehler());
  }
  FDatei = std::move(*neu);
  MerkeIdentitaet(FSeite, false);
  // A log that cannot be opened to ask is held by nobody.
  if (Fs.IsDateiGehalten(FZiel).Oder(false)) {
    (void)FDatei->Loesche();
    FDatei.reset();
    return Scheitern(WinFehler::SharingViolation);
  }
  FLaenge = inhalt.size();
  FZustand = TLogZustand::Seitendatei;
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
  if (FZustand == TLogZustand::Gescheitert) return false;
  EncodeLogZeile(zeile, FPuffer);
  FZeileGezaehlt = false;
  if (FZustand == TLogZustand::Alte) {
    FLaengeVorZeile = Bom.size();
    Oeffnen(FPuffer);
    FZeileDrin = FZustand == TLogZustand::Seitendatei;
    return FZeileDrin;
  }
  FLaengeVorZeile = FLaenge;
  FZeileDrin = Schreibe(FPuffer);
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
// having the old path). A side file whose only line comes off keeps the
// mark alone, and with it the hold against other runs while this one goes
// on (or waits for a key).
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
// replace could not follow stays for the next run. The close of the log is
// checked: a write that the disk refuses only then is the log's failure.
void TRenameLog::Schliessen(bool pruefen) {
  if (!FDatei) return;
  const bool weg = FZustand != TLogZustand::Ersetzt && FUmbenennungen == 0;
  if (weg) (void)FDatei->Loesche();
  TErgebnis e = FDatei->Schliesse();
  FDatei.reset();
  if (pruefen && !weg && !e) Scheitern(e.Fehler());
}

void TRenameLog::Abschliessen() {
  Schliessen(true);
  if (FZustand == TLogZustand::Gescheitert) throw EInOutError(FFehler);
}

TOder<std::u16string> GetLogZiel(TDateiSystem& fs, std::u16string_view pfad) {
  bool fremd = false;
  std::u16string ziel = ZielPfad(fs, pfad, fremd);
  if (fremd) return Fehlschlag(WinFehler::AccessDenied);
  return ziel;
}

bool IsImSelbenOrdner(TDateiSystem& fs, const TLogPfade& p, std::u16string* geprueft) {
  const std::u16string_view ordner = OrdnerTeil(p.Alt);
  if (ordner.empty() || ordner.back() != u'\\' || !IsGleicheEinheiten(ordner, OrdnerTeil(p.Neu))) return false;
  for (const std::u16string* pfad : {&p.Alt, &p.Neu}) {
    const std::u16string_view name = std::u16string_view(*pfad).substr(ordner.size());
    // A "/" or ":" would take the name out of its folder (or into a stream).
    if (name.empty() || IsPunktName(name) || FindeEinesVon(name, u'/', u':') != std::u16string_view::npos) return false;
  }
  if (geprueft && IsGleicheEinheiten(*geprueft, ordner)) return true;
  if (fs.GetFullPath(ordner).Oder({}) != ordner) return false;
  if (geprueft) geprueft->assign(ordner);
  return true;
}

void LoeseSeitendateiAuf(TDateiSystem& fs, std::u16string_view pfad) {
  bool fremd = false;
  const std::u16string ziel = ZielPfad(fs, pfad, fremd), seite = ziel + std::u16string(SeitenEndung);
  if (fremd || ExtractFileName(ziel).empty() || LoeseAuf(fs, ziel, seite) != TSeitenLage::Fremd) return;
  MessageBeep();
  KonsoleWriteLn(Format(u"Die Datei \"%s\" stammt von keinem Lauf dieses Benutzers und bleibt, wie sie ist!", {seite}));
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

void TeileLogZeile(std::u16string_view zeile, TLogPfade& p) {
  size_t i = 0;
  p.Alt.assign(Getrimmt(NaechstesFeld(zeile, i)));
  p.Neu.assign(Getrimmt(NaechstesFeld(zeile, i)));
}

TLogPfade TeileLogZeile(std::u16string_view zeile) {
  TLogPfade p;
  TeileLogZeile(zeile, p);
  return p;
}
