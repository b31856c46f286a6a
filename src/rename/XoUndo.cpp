#include "rename/XoUndo.h"

#include "konsole/XoFortschritt.h"
#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"
#include "replace/XoTextDatei.h"
#include "rename/XoRename.h"
#include "rename/XoTestlauf.h"
#include "rename/XoUndoOrdner.h"
#include "system/XoHilfen.h"

namespace {
// Far beyond any log a run writes (some million renames).
constexpr uint64_t LogGrenze = uint64_t(2) << 30;

void MeldeLogdatei(const char16_t* meldung, std::u16string_view logdatei) {
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(Format(meldung, {logdatei}));
}

void MeldeFehlschlag(const TLogPfade& p, bool testlauf) {
  const std::u16string meldung = Format(u"Die Datei \"%s\" konnte nicht in \"%s\" rückumbenannt werden, (Taste)...",
                                        {p.Neu, ExtractFileName(p.Alt)});
  if (testlauf) return ZeigeTestlaufMeldung(meldung);
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWrite(meldung);
  WaitTaste();
}

// The kind comes from the attributes; a failed read (-1) has every flag set
// and so counts as a folder.
void Zaehle(TZaehler& zaehler, int64_t attribute) {
  if (attribute & faDirectory)
    ++zaehler.AnzahlOrdner;
  else
    ++zaehler.AnzahlDateien;
}

// A rename never leaves its folder: a line whose paths do is no run's, and
// nothing is tried for it.
void MeldeFremdeZeile(TZaehler& zaehler, const TLogPfade& p, bool testlauf) {
  if (!testlauf) ++zaehler.Fehlgeschlagen;
  zaehler.LetzterFehler = WinFehler::AccessDenied;
  MessageBeep();
  KonsoleWriteLn();
  KonsoleWriteLn(Format(u"Die Datei \"%s\" liegt nicht im Ordner von \"%s\" und wird nicht rückumbenannt!",
                        {p.Neu, p.Alt}));
}

// Already back (a second undo, or a run stopped before its log was done
// with): the entry's flags cannot be read, it is not there, and its old
// name is.
bool IsSchonZurueck(TDateiSystem& fs, const TLogPfade& p, int64_t attribute) {
  return attribute == -1 && !fs.GetAttribute(p.Neu, false) && fs.GetAttribute(p.Alt, false);
}

// What the undo carries from one line to the next.
struct TUndoStand {
  TUndoOrdner Arten;        // the kinds of the current folder's entries
  std::u16string Geprueft;  // the last folder that IsImSelbenOrdner found full and plain
  TLogPfade Pfade;          // the current line's paths, their memory kept
};

// Moves the entry of one log line from its new path back to its old one,
// exactly as the log holds them. Its kind comes from the folder's listing
// where that has it; else from the entry's flags.
void UndoZeile(TDateiSystem& fs, TUndoStand& stand, TZaehler& zaehler, std::u16string_view zeile, bool testlauf) {
  FortschrittAngesehen(1);
  TLogPfade& p = stand.Pfade;
  TUndoOrdner& arten = stand.Arten;
  TeileUndoZeile(fs, zeile, p);
  if (p.Neu.empty() || p.Alt.empty() || IsGleicheEinheiten(p.Neu, p.Alt)) return;
  if (!IsImSelbenOrdner(fs, p, &stand.Geprueft)) return MeldeFremdeZeile(zaehler, p, testlauf);
  const size_t n = p.Neu.rfind(u'\\') + 1;  // the same folder for both, ending in "\"
  const std::u16string_view ordner = std::u16string_view(p.Neu).substr(0, n);
  const TEintragsArt art = arten.Art(ordner, std::u16string_view(p.Neu).substr(n));
  const bool gefragt = art == TEintragsArt::Unbekannt;
  const int64_t attribute = gefragt ? LiesAttribute(fs, p.Neu) : art == TEintragsArt::Ordner ? faDirectory : 0;
  // Asked only when the entry's flags could not be read, so a plain undo
  // pays nothing for it.
  if (gefragt && IsSchonZurueck(fs, p, attribute)) return;
  // The flags are needed only when the move is refused for access; a kind
  // from the listing has none, and they are read then.
  TErgebnis move =
      VerschiebeMitAttributen(fs, p.Neu, p.Alt, [&] { return gefragt ? attribute : LiesAttribute(fs, p.Neu); });
  if (move) {
    arten.Verschoben(ordner, std::u16string_view(p.Neu).substr(n), std::u16string_view(p.Alt).substr(n), art);
    if (testlauf) ZeigeTestlaufZeile(p.Neu, ExtractFileName(p.Alt));
    Zaehle(zaehler, attribute);
  } else {
    // An entry gone since its folder was listed: as if it had been asked.
    if (!gefragt && IsSchonZurueck(fs, p, LiesAttribute(fs, p.Neu))) return;
    if (!testlauf) ++zaehler.Fehlgeschlagen;
    zaehler.LetzterFehler = move.Fehler();
    MeldeFehlschlag(p, testlauf);
  }
}
}  // namespace

namespace {
// The first field separator (TAB or "|") from ab on, or npos.
size_t Trenner(std::u16string_view zeile, size_t ab) {
  const size_t i = FindeEinesVon(zeile.substr(ab), u'\t', u'|');
  return i == std::u16string_view::npos ? i : ab + i;
}

// The place of the line's TAB when it has exactly one and no "|"; else npos.
size_t EinzigerTab(std::u16string_view zeile) {
  const size_t tab = Trenner(zeile, 0);
  if (tab == std::u16string_view::npos || zeile[tab] != u'\t') return std::u16string_view::npos;
  return Trenner(zeile, tab + 1) == std::u16string_view::npos ? tab : std::u16string_view::npos;
}

// Not empty, and without a unit at either end that trimming takes off.
bool IsOhneRand(std::u16string_view feld) { return !feld.empty() && feld.front() > u' ' && feld.back() > u' '; }
}  // namespace

// The fields of a line. A line as the rename step writes it, two paths with
// one TAB between, is taken exactly when its new path exists that way: on a
// file system that allows names ending in blanks, trimming would give such
// an entry a name it never had. Every other line goes by the field rule.
void TeileUndoZeile(TDateiSystem& fs, std::u16string_view zeile, TLogPfade& p) {
  const size_t tab = EinzigerTab(zeile);
  if (tab == std::u16string_view::npos) return TeileLogZeile(zeile, p);
  std::u16string_view alt = zeile.substr(0, tab), neu = zeile.substr(tab + 1);
  // Fields that trimming leaves as they are (every line a run writes) are
  // those of the field rule too.
  if (!IsOhneRand(alt) || !IsOhneRand(neu)) {
    TeileLogZeile(zeile, p);
    if (alt.empty() || neu.empty() || alt.front() <= u' ' || neu.front() <= u' ' || !fs.GetAttribute(neu, false))
      return;
  }
  p.Alt.assign(alt);
  p.Neu.assign(neu);
}

void UndoUmbenennung(TDateiSystem& fs, std::u16string_view logdatei, TZaehler& zaehler, bool testlauf,
                     TUndoOrdner::THash hash) {
  try {
    // The log is held from the start to the end, as a rename run holds it:
    // no run replaces it meanwhile, and a rename run that holds it, or its
    // side file, is still writing it. Only a plain file of the runner's is
    // read, from the very file held.
    TOder<std::u16string> ziel = GetLogZiel(fs, logdatei);
    if (!ziel) throw EInOutError(ziel.Fehler());
    // A preview only reads: it needs no write access, and holds nothing.
    std::unique_ptr<THalteDatei> halt;
    if (!testlauf) {
      TOder<std::unique_ptr<THalteDatei>> offen = fs.OpenDateiExklusiv(*ziel);
      if (!offen) throw EInOutError(offen.Fehler());
      halt = std::move(*offen);
    }
    if (fs.IsDateiGehalten(*ziel + std::u16string(SeitenEndung)).Oder(false)) throw EInOutError(WinFehler::SharingViolation);
    TOder<std::unique_ptr<TLeseDatei>> leser = halt ? halt->Leser() : fs.OpenLeseDatei(*ziel);
    if (!leser) throw EInOutError(leser.Fehler());
    if ((*leser)->Groesse() > LogGrenze) throw EInOutError(WinFehler::FileTooLarge);
    // The log is read while the walk goes on; a read that fails on the way
    // stops it with the same message, the lines walked till then undone.
    // A request of the system to stop (Ctrl+C, the window closed) ends the
    // undo between two lines; the lines not yet walked stay as they are.
    TUndoStand stand{TUndoOrdner(fs, hash), {}, {}};
    auto zeile = [&](std::u16string_view z) {
      if (zaehler.Abbruch || (zaehler.Abbruch = KonsolenSystem().IsStopVerlangt())) return;
      UndoZeile(fs, stand, zaehler, z, testlauf);
    };
    if (LiesZeilenVonHinten(**leser, zeile) == 0) MeldeLogdatei(u"Die Logdatei \"%s\" ist leer!", logdatei);
  } catch (const std::exception&) {
    ++zaehler.Fehlgeschlagen;
    MeldeLogdatei(u"Die Logdatei \"%s\" konnte nicht geladen werden!", logdatei);
  }
}
