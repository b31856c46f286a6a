#include "konsole/XoKonsole.h"

#include <algorithm>

#include "platform/XoPlatform.h"
#include "system/XoHilfen.h"

bool KeinFenster = true;
TKoordinate MaxFensterGroesse;
TRahmen FensterRahmen;
TKoordinate FensterGroesse;
std::chrono::milliseconds EscAbstand{20};

namespace {
// The banner's fixed texts.
const char16_t* const BuildTag = u"Build 2025-06";
const char16_t* const Hinweis = u"Freeware von Example Software, ";
const char16_t* const Marke = u"Example Tools ";
const char16_t* const EMail = u"info@example.org";
const char16_t* const Internet = u"https://www.example.org";

void AendereModusBit(TKanal kanal, bool setzen) {
  TOder<uint32_t> modus = KonsolenSystem().GetKonsolenModus(kanal);
  if (!modus) return;
  (void)KonsolenSystem().SetKonsolenModus(
      kanal, setzen ? (*modus | KonsolenModusVerarbeitet) : (*modus ^ KonsolenModusVerarbeitet));
}

using TUhr = std::chrono::steady_clock;
// When the walk's next Esc poll is due.
TUhr::time_point EscFaellig;
// However slow an ask, Esc is seen within this time.
constexpr std::chrono::seconds EscHoechstabstand{1};

// Standard input is no console, as InitKonsole found it. It stays so for the
// whole run, so no key can come and the walk's polls need not ask before
// every entry. Before InitKonsole nothing is known.
bool EingabeOhneKonsole = false;
bool AusgabeKonsole = false;

// The status line's length on the screen (0: none shown), and the column
// that the output has reached without it.
size_t StatusLaenge = 0;
size_t Spalte = 0;

void SchreibeRoh(std::u16string_view text) {
  if (TErgebnis e = KonsolenSystem().WriteAusgabe(text); !e) throw EInOutError(e.Fehler());
}

// Back over the status line, blanks over it, and back again: the cursor
// stands where the output left it. Backspaces stay within the line.
void LoescheStatus() {
  const size_t n = StatusLaenge;
  StatusLaenge = 0;
  std::u16string weg(n, u'\b');
  weg.append(n, u' ').append(n, u'\b');
  SchreibeRoh(weg);
}

void MerkeSpalte(std::u16string_view text) {
  size_t p = text.find_last_of(u"\r\n");
  Spalte = p == std::u16string_view::npos ? Spalte + text.size() : text.size() - p - 1;
}
}  // namespace

void InitKonsole() {
  TOder<TKonsolenInfo> antwort = KonsolenSystem().GetKonsolenInfo();
  const bool ok = bool(antwort);
  const TKonsolenInfo& info = *antwort;
  MaxFensterGroesse = {info.MaxX, info.MaxY};
  KeinFenster = !ok || info.MaxX <= 0 || info.MaxY <= 0;
  if (KeinFenster) {
    MaxFensterGroesse = {};
    FensterRahmen = {};
    FensterGroesse = {};
  } else {
    FensterRahmen = {int16_t(info.Links + 1), int16_t(info.Oben + 1), int16_t(info.Rechts + 1),
                     int16_t(info.Unten + 1)};
    FensterGroesse = {int16_t(FensterRahmen.Rechts - FensterRahmen.Links + 1),
                      int16_t(FensterRahmen.Unten - FensterRahmen.Oben + 1)};
  }
  EingabeOhneKonsole = !KonsolenSystem().GetKonsolenModus(TKanal::Eingabe);
  AusgabeKonsole = bool(KonsolenSystem().GetKonsolenModus(TKanal::Ausgabe));
  StatusLaenge = Spalte = 0;
  SetAusgabeModus(false);
  SetEingabeModus(true);
}

// false sets the bit, true flips it.
void SetAusgabeModus(bool flag) { AendereModusBit(TKanal::Ausgabe, !flag); }

// true sets the bit, false flips it.
void SetEingabeModus(bool flag) { AendereModusBit(TKanal::Eingabe, flag); }

void KonsoleWrite(std::u16string_view text) {
  if (text.empty()) return;
  if (StatusLaenge) LoescheStatus();
  SchreibeRoh(text);
  MerkeSpalte(text);
}

bool IsAusgabeKonsole() { return AusgabeKonsole; }

void KonsoleStatus(std::u16string_view text) {
  if (!AusgabeKonsole) return;
  // Never up to the last column: a full line would wrap, and backspaces do
  // not go back over a line's end.
  const size_t breite = KeinFenster || FensterGroesse.X <= 0 ? 80 : size_t(FensterGroesse.X);
  const size_t spalte = Spalte % breite;  // a long line wrapped
  const size_t platz = breite - spalte - 1;
  text = text.substr(0, platz);
  const size_t alt = StatusLaenge;
  std::u16string zeile(alt, u'\b');
  zeile += text;
  // Blanks over what the old line showed beyond the new one.
  if (alt > text.size()) zeile.append(alt - text.size(), u' ').append(alt - text.size(), u'\b');
  StatusLaenge = 0;
  if (zeile.empty()) return;
  SchreibeRoh(zeile);
  StatusLaenge = text.size();
}

void KonsoleWriteLn(std::u16string_view text) {
  std::u16string zeile(text);
  zeile += u"\r\n";
  KonsoleWrite(zeile);
}

bool IsTasteDa() {
  if (EingabeOhneKonsole) return false;
  TOder<uint32_t> anzahl = KonsolenSystem().GetEreignisAnzahl();
  return anzahl && *anzahl > 0;
}

char16_t WaitTaste() {
  EscFaellig = {};
  for (;;) {
    TOder<TEingabeEreignis> e = KonsolenSystem().ReadEreignis();
    // No console to read from: the wait must end, not hang.
    if (!e) return 0;
    if (e->IsTaste && e->TasteUnten && e->Zeichen != 0) return e->Zeichen;
  }
}

bool IsEscGedrueckt() {
  if (KonsolenSystem().IsStopVerlangt()) return true;
  if (EingabeOhneKonsole) return false;
  return KonsolenSystem().NimmEsc().Oder(false);
}

bool IsEscFaelligUndGedrueckt() {
  if (EscAbstand.count() == 0) return IsEscGedrueckt();
  const auto vorher = TUhr::now();
  if (vorher < EscFaellig) return false;
  const bool esc = IsEscGedrueckt();
  const auto jetzt = TUhr::now();
  EscFaellig = jetzt + std::clamp<TUhr::duration>(100 * (jetzt - vorher), EscAbstand, EscHoechstabstand);
  return esc;
}

std::u16string ProgrammZeile(std::u16string_view version) {
  std::u16string programm = ExtractFileName(ProzessSystem().GetProgrammPfad());
  return Format(u"%s %s (%s)", {programm, version, BuildTag});
}

void WriteProgrammKopf(std::u16string_view jahre, std::u16string_view version) {
  KonsoleWriteLn(ProgrammZeile(version));
  KonsoleWrite(Hinweis);
  KonsoleWriteLn(std::u16string(Marke) + std::u16string(jahre));
  KonsoleWriteLn(Format(u"    E-Mail: %s, Internet: %s", {EMail, Internet}));
}
