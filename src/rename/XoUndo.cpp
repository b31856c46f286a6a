#include "rename/XoUndo.h"

#include "konsole/XoKonsole.h"
#include "platform/XoPlatform.h"
#include "replace/XoTextDatei.h"
#include "rename/XoRename.h"
#include "rename/XoTestlauf.h"
#include "system/XoHilfen.h"

namespace {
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

// Moves the entry of one log line from its new path back to its old one,
// exactly as the log holds them.
void UndoZeile(TDateiSystem& fs, TZaehler& zaehler, std::u16string_view zeile, bool testlauf) {
  const TLogPfade p = TeileUndoZeile(fs, zeile);
  if (p.Neu.empty() || p.Alt.empty() || p.Neu == p.Alt) return;
  int64_t attribute = LiesAttribute(fs, p.Neu);
  LoescheAttribute(fs, p.Neu, attribute);
  TErgebnis move = VerschiebeEintrag(fs, p.Neu, p.Alt);
  if (move) {
    if (testlauf) ZeigeTestlaufZeile(p.Neu, ExtractFileName(p.Alt));
    Zaehle(zaehler, attribute);
    SetzeAttributeZurueck(fs, p.Alt, attribute);
  } else {
    SetzeAttributeZurueck(fs, p.Neu, attribute);
    if (!testlauf) ++zaehler.Fehlgeschlagen;
    zaehler.LetzterFehler = move.Fehler();
    MeldeFehlschlag(p, testlauf);
  }
}
}  // namespace

// The fields of a line. A line as the rename step writes it, two paths with
// one TAB between, is taken exactly when its new path exists that way: on a
// file system that allows names ending in blanks, trimming would give such
// an entry a name it never had. Every other line goes by the field rule.
TLogPfade TeileUndoZeile(TDateiSystem& fs, std::u16string_view zeile) {
  TLogPfade p = TeileLogZeile(zeile);
  size_t tab = zeile.find(u'\t');
  if (tab == std::u16string_view::npos || zeile.find_first_of(u"\t|", tab + 1) != std::u16string_view::npos ||
      zeile.substr(0, tab).find(u'|') != std::u16string_view::npos)
    return p;
  std::u16string_view alt = zeile.substr(0, tab), neu = zeile.substr(tab + 1);
  if ((alt == p.Alt && neu == p.Neu) || alt.empty() || neu.empty() || alt.front() <= u' ' ||
      neu.front() <= u' ' || !fs.GetAttribute(neu, false))
    return p;
  return {std::u16string(alt), std::u16string(neu)};
}

void UndoUmbenennung(TDateiSystem& fs, std::u16string_view logdatei, TZaehler& zaehler, bool testlauf) {
  try {
    // A rename run that holds the log is still writing it.
    if (fs.IsDateiGehalten(logdatei).Oder(false)) throw EInOutError(WinFehler::SharingViolation);
    // The log is read while the walk goes on; a read that fails on the way
    // stops it with the same message, the lines walked till then undone.
    auto zeile = [&](std::u16string_view z) { UndoZeile(fs, zaehler, z, testlauf); };
    if (LiesZeilenVonHinten(fs, logdatei, zeile) == 0) MeldeLogdatei(u"Die Logdatei \"%s\" ist leer!", logdatei);
  } catch (const std::exception&) {
    ++zaehler.Fehlgeschlagen;
    MeldeLogdatei(u"Die Logdatei \"%s\" konnte nicht geladen werden!", logdatei);
  }
}
