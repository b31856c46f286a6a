/*
 * Puts a gate in front of a file system and a console: a call is first counted by Zaehle, which
 * either returns an error code, so that the call fails here, or 0, so that it goes on to the
 * system below. Files that are opened or created come back wrapped in THalter or TLeser, whose
 * operations pass through the same counters. These wrappers keep a reference to the TStoerung and
 * must not outlive it. Rules set by Einmal, Ab and AufPfad add up, and they may be set at any time
 * between calls.
 */
#include "XoStoerung.h"

#include <algorithm>

#include "system/XoHilfen.h"

// No code returned here may be 0, since Zaehle's callers take 0 for "no fault". The switch lists
// every kind and has no default, so a compiler that warns about unhandled enumerators points here
// when a kind is added.
uint32_t StoerCode(TStoerArt art) {
  switch (art) {
    case TStoerArt::Move: return WinFehler::SharingViolation;
    case TStoerArt::Write: return WinFehler::DiskFull;
    case TStoerArt::Ausgabe: return WinFehler::BrokenPipe;
    case TStoerArt::FullPath: return WinFehler::FilenameExcedRange;
    case TStoerArt::LaufwerkGroesse: return WinFehler::NotReady;
    case TStoerArt::Lies: return WinFehler::ReadFault;
    case TStoerArt::KonsolenInfo:
    case TStoerArt::ModusLesen:
    case TStoerArt::ModusSetzen:
    case TStoerArt::EreignisAnzahl:
    case TStoerArt::Ereignis: return WinFehler::InvalidHandle;  // no console (any more)
    case TStoerArt::AttributLesen:
    case TStoerArt::AttributSetzen:
    case TStoerArt::CanOpen:
    case TStoerArt::Liste:
    case TStoerArt::Delete:
    case TStoerArt::Lesen:
    case TStoerArt::Exklusiv:
    case TStoerArt::Anlegen:
    case TStoerArt::Schliesse:
    case TStoerArt::Gehalten:
    case TStoerArt::Identitaet:
    case TStoerArt::Teil:
    case TStoerArt::Truncate:
    case TStoerArt::Ersetze:
    case TStoerArt::Loesche:
    case TStoerArt::Anzahl_: break;
  }
  return WinFehler::AccessDenied;
}

// A held file; its path follows a successful Ersetze.
class TStoerung::THalter : public THalteDatei {
 public:
  THalter(std::unique_ptr<THalteDatei> echt, TStoerung& s, std::u16string_view pfad)
      : FEcht(std::move(echt)), FS(s), FPfad(pfad) {}
  TErgebnis Write(std::string_view bytes) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Write, FPfad)) {
      // Models a write that breaks off midway: with WriteTeil 4 and 10 bytes, the first 4 reach
      // the file and the caller still gets the error. The result of the partial write is dropped
      // because the injected code is reported either way.
      if (FS.WriteTeil) (void)FEcht->Write(bytes.substr(0, std::min(FS.WriteTeil, bytes.size())));
      return Fehlschlag(f);
    }
    return FEcht->Write(bytes);
  }
  TErgebnis Truncate(uint64_t laenge) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Truncate, FPfad)) return Fehlschlag(f);
    return FEcht->Truncate(laenge);
  }
  TOder<std::string> Lies(uint64_t hoechstens) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Lies, FPfad)) return Fehlschlag(f);
    return FEcht->Lies(hoechstens);
  }
  TOder<std::unique_ptr<TLeseDatei>> Leser() override;
  TErgebnis Schliesse() override {
    // An injected failure leaves the real file unclosed; it stays owned by FEcht until this
    // wrapper is destroyed.
    if (uint32_t f = FS.Zaehle(TStoerArt::Schliesse, FPfad)) return Fehlschlag(f);
    return FEcht->Schliesse();
  }
  TErgebnis Ersetze(std::u16string_view ziel) override {
    // Matched against the target, not FPfad, so a rule for the file's present path does not stop
    // its replacement.
    if (uint32_t f = FS.Zaehle(TStoerArt::Ersetze, ziel)) return Fehlschlag(f);
    TErgebnis e = FEcht->Ersetze(ziel);
    // From here on, rules on the new path apply to later writes, cuts and removal. After a failed
    // replacement the file keeps its old name, and so does FPfad.
    if (e) FPfad = ziel;
    return e;
  }
  TErgebnis Loesche() override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Loesche, FPfad)) return Fehlschlag(f);
    return FEcht->Loesche();
  }

 private:
  std::unique_ptr<THalteDatei> FEcht;
  TStoerung& FS;
  std::u16string FPfad;
};

// The path is copied at creation, so a reader taken from a held file before an Ersetze goes on
// matching rules for the old path.
class TStoerung::TLeser : public TLeseDatei {
 public:
  TLeser(std::unique_ptr<TLeseDatei> echt, TStoerung& s, std::u16string_view pfad)
      : FEcht(std::move(echt)), FS(s), FPfad(pfad) {}
  uint64_t Groesse() override { return FEcht->Groesse(); }
  TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    if (uint32_t f = FS.Zaehle(TStoerArt::Teil, FPfad)) {
      // The buffer is the caller's and may still hold the bytes of an earlier read; emptied, it
      // cannot pass for the result of this one.
      bytes.clear();
      return Fehlschlag(f);
    }
    return FEcht->Lies(offset, anzahl, bytes);
  }

 private:
  std::unique_ptr<TLeseDatei> FEcht;
  TStoerung& FS;
  std::u16string FPfad;
};

// Defined here because it needs the complete TLeser. Getting the reader is not counted itself; its
// reads count as Teil, apart from the Lies of the held file.
TOder<std::unique_ptr<TLeseDatei>> TStoerung::THalter::Leser() {
  auto echt = FEcht->Leser();
  if (!echt) return Fehlschlag(echt.Fehler());
  return std::unique_ptr<TLeseDatei>(std::make_unique<TLeser>(std::move(*echt), FS, FPfad));
}

TStoerung::TStoerung(TDateiSystem& datei, TKonsolenSystem& konsole)
    : TDateiWeiterleitung(datei), TKonsolenWeiterleitung(konsole) {}

// n counts from the construction of this object, not from this call, so a number already passed
// has no effect. Repeated calls collect several numbers.
void TStoerung::Einmal(TStoerArt art, int n) { FArten[Index(art)].Einmal.insert(n); }

// One threshold per kind: a later call replaces the earlier one, and 0 removes it.
void TStoerung::Ab(TStoerArt art, int n) { FArten[Index(art)].Ab = n; }

// Paths are compared exactly, letter case included, so the rule needs the spelling the caller will
// use.
void TStoerung::AufPfad(TStoerArt art, std::u16string pfad) { FArten[Index(art)].Pfade.insert(std::move(pfad)); }

// Counting comes before the test, which makes the first call number 1. With Einmal(art, 2) and
// Ab(art, 5), calls 1, 3 and 4 pass while 2, 5 and all later ones fail. A call that meets several
// rules at once adds only one to Injiziert.
uint32_t TStoerung::Zaehle(TStoerArt art, std::u16string_view pfad) {
  TArt& a = FArten[Index(art)];
  int n = ++a.Aufrufe;
  if (!a.Einmal.count(n) && !(a.Ab && n >= a.Ab) && !a.Pfade.count(std::u16string(pfad))) return 0;
  ++Injiziert;
  return StoerCode(art);
}

// --- The file system -------------------------------------------------------------

TOder<std::u16string> TStoerung::GetFullPath(std::u16string_view pfad) {
  if (uint32_t f = Zaehle(TStoerArt::FullPath, pfad)) return Fehlschlag(f);
  return DateiZiel.GetFullPath(pfad);
}

TOder<uint32_t> TStoerung::GetAttribute(std::u16string_view pfad, bool linkFolgen) {
  if (uint32_t f = Zaehle(TStoerArt::AttributLesen, pfad)) return Fehlschlag(f);
  return DateiZiel.GetAttribute(pfad, linkFolgen);
}

TErgebnis TStoerung::SetAttribute(std::u16string_view pfad, uint32_t attribute) {
  if (uint32_t f = Zaehle(TStoerArt::AttributSetzen, pfad)) return Fehlschlag(f);
  return DateiZiel.SetAttribute(pfad, attribute);
}

bool TStoerung::CanOpen(std::u16string_view pfad) {
  return !Zaehle(TStoerArt::CanOpen, pfad) && DateiZiel.CanOpen(pfad);
}

TErgebnis TStoerung::ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) {
  // The search pattern is cut off before matching: "C:\M\*.txt" is tested as "C:\M\".
  if (uint32_t f = Zaehle(TStoerArt::Liste, ExtractFilePath(suchpfad))) return Fehlschlag(f);
  return DateiZiel.ListEintraege(suchpfad, nimm);
}

TErgebnis TStoerung::MoveEintrag(std::u16string_view alt, std::u16string_view neu) {
  if (uint32_t f = Zaehle(TStoerArt::Move, alt)) return Fehlschlag(f);
  return DateiZiel.MoveEintrag(alt, neu);
}

TErgebnis TStoerung::DeleteDatei(std::u16string_view pfad) {
  if (uint32_t f = Zaehle(TStoerArt::Delete, pfad)) return Fehlschlag(f);
  return DateiZiel.DeleteDatei(pfad);
}

TOder<int64_t> TStoerung::GetLaufwerkGroesse(std::u16string_view wurzel) {
  if (uint32_t f = Zaehle(TStoerArt::LaufwerkGroesse, wurzel)) return Fehlschlag(f);
  return DateiZiel.GetLaufwerkGroesse(wurzel);
}

TOder<std::unique_ptr<TLeseDatei>> TStoerung::OpenLeseDatei(std::u16string_view pfad) {
  if (uint32_t f = Zaehle(TStoerArt::Lesen, pfad)) return Fehlschlag(f);
  auto echt = DateiZiel.OpenLeseDatei(pfad);
  // An error from the system below keeps its own code and does not count in Injiziert.
  if (!echt) return Fehlschlag(echt.Fehler());
  return std::unique_ptr<TLeseDatei>(std::make_unique<TLeser>(std::move(*echt), *this, pfad));
}

TOder<std::unique_ptr<THalteDatei>> TStoerung::OpenDateiExklusiv(std::u16string_view pfad) {
  if (uint32_t f = Zaehle(TStoerArt::Exklusiv, pfad)) return Fehlschlag(f);
  auto echt = DateiZiel.OpenDateiExklusiv(pfad);
  if (!echt) return Fehlschlag(echt.Fehler());
  return std::unique_ptr<THalteDatei>(std::make_unique<THalter>(std::move(*echt), *this, pfad));
}

TOder<std::unique_ptr<THalteDatei>> TStoerung::CreateDateiExklusiv(std::u16string_view pfad,
                                                                  std::string_view inhalt) {
  // The first content belongs to this call, so a fault set for Write does not affect it.
  if (uint32_t f = Zaehle(TStoerArt::Anlegen, pfad)) return Fehlschlag(f);
  auto echt = DateiZiel.CreateDateiExklusiv(pfad, inhalt);
  if (!echt) return Fehlschlag(echt.Fehler());
  return std::unique_ptr<THalteDatei>(std::make_unique<THalter>(std::move(*echt), *this, pfad));
}

TOder<bool> TStoerung::IsDateiGehalten(std::u16string_view pfad) {
  if (uint32_t f = Zaehle(TStoerArt::Gehalten, pfad)) return Fehlschlag(f);
  return DateiZiel.IsDateiGehalten(pfad);
}

TOder<TDateiIdentitaet> TStoerung::GetIdentitaet(std::u16string_view pfad, bool linkFolgen) {
  if (uint32_t f = Zaehle(TStoerArt::Identitaet, pfad)) return Fehlschlag(f);
  return DateiZiel.GetIdentitaet(pfad, linkFolgen);
}

// --- The console ---------------------------------------------------------------------

TErgebnis TStoerung::WriteAusgabe(std::u16string_view text) {
  // Console calls give no path, so they are made to fail by number, through Einmal or Ab.
  if (uint32_t f = Zaehle(TStoerArt::Ausgabe)) return Fehlschlag(f);
  return KonsolenZiel.WriteAusgabe(text);
}

TOder<TKonsolenInfo> TStoerung::GetKonsolenInfo() {
  if (uint32_t f = Zaehle(TStoerArt::KonsolenInfo)) return Fehlschlag(f);
  return KonsolenZiel.GetKonsolenInfo();
}

TOder<uint32_t> TStoerung::GetKonsolenModus(TKanal kanal) {
  if (uint32_t f = Zaehle(TStoerArt::ModusLesen)) return Fehlschlag(f);
  return KonsolenZiel.GetKonsolenModus(kanal);
}

TErgebnis TStoerung::SetKonsolenModus(TKanal kanal, uint32_t modus) {
  if (uint32_t f = Zaehle(TStoerArt::ModusSetzen)) return Fehlschlag(f);
  return KonsolenZiel.SetKonsolenModus(kanal, modus);
}

TOder<uint32_t> TStoerung::GetEreignisAnzahl() {
  if (uint32_t f = Zaehle(TStoerArt::EreignisAnzahl)) return Fehlschlag(f);
  return KonsolenZiel.GetEreignisAnzahl();
}

TOder<TEingabeEreignis> TStoerung::ReadEreignis() {
  // A failed read takes no event from the console below; the next successful call still gets it.
  if (uint32_t f = Zaehle(TStoerArt::Ereignis)) return Fehlschlag(f);
  return KonsolenZiel.ReadEreignis();
}
