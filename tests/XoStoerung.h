// Faults in single operations of another file system and console, the fake
// or the platform's own: the n-th call of a kind fails once, or every call
// from the n-th on, or every call of a kind on one path. Files it hands out
// are wrapped too, so that their writes, cuts and replacements can fail.
// While it lives it is the file system and the console in force.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "platform/XoPlatform.h"

enum class TStoerArt {
  Move,            // MoveEintrag (path: the old one)
  Liste,           // ListEintraege (path: the folder, ending in "\")
  AttributLesen,   // GetAttribute
  AttributSetzen,  // SetAttribute
  Anlegen,         // CreateDatei
  Exklusiv,        // OpenDateiExklusiv
  Lesen,           // ReadDatei, OpenLeseDatei
  Teil,            // TLeseDatei::Lies, of every file handed out
  Write,           // TSchreibDatei::Write, of every file handed out
  Truncate,        // TSchreibDatei::Truncate
  Ersetze,         // TSchreibDatei::Ersetze (path: the target)
  Ausgabe,         // WriteAusgabe (console output)
  Anzahl_
};

class TStoerung : public TDateiWeiterleitung, public TKonsolenWeiterleitung {
 public:
  TStoerung(TDateiSystem& datei, TKonsolenSystem& konsole);
  ~TStoerung() override;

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

  uint32_t WriteAusgabe(std::u16string_view text) override;
  int64_t GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) override;
  bool SetAttribute(std::u16string_view pfad, uint32_t attribute) override;
  bool ListEintraegeEinzeln(std::u16string_view suchpfad, const std::function<void(const TVerzeichnisEintrag&)>& nimm,
                            uint32_t& fehler) override;
  bool MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) override;
  uint32_t ReadDatei(std::u16string_view pfad, std::string& inhalt) override;
  std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) override;
  std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view pfad, uint32_t& fehler) override;
  std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) override;


 private:
  class TDatei;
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
  TDateiSystem* FDateiVorher;
  TKonsolenSystem* FKonsoleVorher;
};
