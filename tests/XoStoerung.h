// Faults in single operations of another file system and console, the fake
// or the platform's own: the n-th call of a kind fails once, or every call
// from the n-th on, or every call of a kind on one path. Every operation of
// the two that can fail has a kind of its own; files it hands out are
// wrapped too, so that their reads, writes, cuts, replacements and removals
// can fail. A failed call never reaches the system below. While it lives it
// is the file system and the console in force.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "platform/XoPlatform.h"

// The kinds, named after their operation; the path that AufPfad matches is
// the one the operation is given unless noted.
enum class TStoerArt {
  // The file system
  FullPath,         // GetFullPath
  AttributLesen,    // GetAttribute
  AttributSetzen,   // SetAttribute
  CanOpen,          // CanOpen, which then answers false
  Liste,            // ListEintraege (path: the folder, ending in "\")
  Move,             // MoveEintrag (path: the old one)
  Delete,           // DeleteDatei
  LaufwerkGroesse,  // GetLaufwerkGroesse (path: the root)
  Lesen,            // OpenLeseDatei, whole-file reads included
  Exklusiv,         // OpenDateiExklusiv
  Anlegen,          // CreateDateiExklusiv
  Gehalten,         // IsDateiGehalten
  Identitaet,       // GetIdentitaet
  // Files handed out (path: the file's, a held file's target once Ersetze
  // has succeeded)
  Teil,      // TLeseDatei::Lies, a held file's Leser included
  Lies,      // THalteDatei::Lies, the whole held file
  Write,     // THalteDatei::Write
  Truncate,  // THalteDatei::Truncate
  Ersetze,   // THalteDatei::Ersetze (path: the target)
  Loesche,   // THalteDatei::Loesche
  Schliesse, // THalteDatei::Schliesse (the file closes when it goes away)
  // The console
  Ausgabe,         // WriteAusgabe
  KonsolenInfo,    // GetKonsolenInfo
  ModusLesen,      // GetKonsolenModus
  ModusSetzen,     // SetKonsolenModus
  EreignisAnzahl,  // GetEreignisAnzahl
  Ereignis,        // ReadEreignis
  Anzahl_
};

// The Win32 code with which a call of the kind fails: what the system would
// most likely give (Move: SharingViolation, Write: DiskFull, Ausgabe:
// BrokenPipe, GetLaufwerkGroesse: NotReady, the console's reads and modes:
// InvalidHandle, ...).
uint32_t StoerCode(TStoerArt art);

class TStoerung : public TDateiWeiterleitung, public TKonsolenWeiterleitung {
 public:
  TStoerung(TDateiSystem& datei, TKonsolenSystem& konsole);

  // The n-th call of the kind (counted from 1) fails, the one after it not.
  void Einmal(TStoerArt art, int n);
  // Every call of the kind from the n-th on fails.
  void Ab(TStoerArt art, int n);
  // Every call of the kind from the next one on fails.
  void AbJetzt(TStoerArt art) { Ab(art, Aufrufe(art) + 1); }
  // Every call of the kind on this path fails.
  void AufPfad(TStoerArt art, std::u16string pfad);
  // Bytes of a failing write that land in the file all the same.
  size_t WriteTeil = 0;

  // Calls of the kind so far, failed ones included.
  int Aufrufe(TStoerArt art) const { return FArten[Index(art)].Aufrufe; }
  // Faults injected so far.
  int Injiziert = 0;

  TOder<std::u16string> GetFullPath(std::u16string_view pfad) override;
  TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) override;
  TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) override;
  bool CanOpen(std::u16string_view pfad) override;
  TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) override;
  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override;
  TErgebnis DeleteDatei(std::u16string_view pfad) override;
  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) override;
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) override;
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) override;
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad, std::string_view inhalt) override;
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override;
  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override;

  TErgebnis WriteAusgabe(std::u16string_view text) override;
  TOder<TKonsolenInfo> GetKonsolenInfo() override;
  TOder<uint32_t> GetKonsolenModus(TKanal kanal) override;
  TErgebnis SetKonsolenModus(TKanal kanal, uint32_t modus) override;
  TOder<uint32_t> GetEreignisAnzahl() override;
  TOder<TEingabeEreignis> ReadEreignis() override;

 private:
  class THalter;
  class TLeser;
  struct TArt {
    int Aufrufe = 0;
    std::set<int> Einmal;
    int Ab = 0;  // 0: none
    std::set<std::u16string> Pfade;
  };
  static size_t Index(TStoerArt art) { return static_cast<size_t>(art); }
  // Counts a call of the kind; its error code when it is to fail, else 0.
  uint32_t Zaehle(TStoerArt art, std::u16string_view pfad = {});

  std::array<TArt, static_cast<size_t>(TStoerArt::Anzahl_)> FArten;
  TSystemWahl FWahl{this, nullptr, this};
};
