// The file system as a preview sees it: the real one with the preview's
// moves applied in memory. Listings, existence, attributes and reads answer
// as if every move so far had happened; nothing is ever written (every
// write is refused, a move is only noted). So the real walk, rename step and
// undo run over it, and show what they would do.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/XoPlatform.h"

// The files moved in one real folder, packed for a million moves: all names
// in one buffer of blocks (each code unit in one to three bytes, as UTF-8
// would take it, so that any name comes back as it was, lone surrogates
// too), a record of offsets per move, and open-addressing tables of record
// numbers keyed by a hash of the name as the system compares it. A real name
// that was moved away and the real name of the entry moved in share their
// text when they are the same.
class TTestlaufDateien {
 public:
  using THash = uint32_t (*)(std::u16string_view schluessel);
  // genau: names are equal only code unit for code unit (else after
  // upper-casing). hash: for tests that need names whose hashes collide.
  explicit TTestlaufDateien(bool genau, THash hash = nullptr);

  bool IsWeg(std::u16string_view schluessel) const;
  void SetWeg(std::u16string_view name, std::u16string_view schluessel);
  bool EraseWeg(std::u16string_view schluessel);

  // An entry moved in: its name here and the real folder and name it has.
  struct TZugang {
    std::u16string Name;
    std::u16string_view EchterOrdner;
    std::u16string EchterName;
  };
  bool FindNeu(std::u16string_view schluessel, TZugang& zugang) const;
  // echterOrdner ends in "\".
  void SetNeu(std::u16string_view name, std::u16string_view schluessel, std::u16string_view echterOrdner,
              std::u16string_view echterName);
  bool EraseNeu(std::u16string_view schluessel);
  template <typename F>
  void ForEachNeu(F f) const {
    for (const TNeu& n : FNeu)
      if (n.Anfang != Geloescht)
        f(TZugang{Dekodiert(Text(n.Anfang)), FHerkunft[n.Herkunft], Dekodiert(Text(n.EchtAnfang))});
  }

  size_t Zahl() const { return FWegZahl + FNeuZahl; }
  void Clear();

 private:
  static constexpr uint32_t BlockLaenge = 1u << 16;  // bytes
  // Anfang: where the name's text starts (Geloescht: erased).
  struct TWeg {
    uint32_t Anfang, Hash;
  };
  struct TNeu {
    uint32_t Anfang, EchtAnfang, Hash, Herkunft;
  };
  // Slots hold a record number + 1; 0 is free, Geloescht a record erased.
  static constexpr uint32_t Geloescht = ~0u;
  struct TTafel {
    std::vector<uint32_t> Plaetze;
    size_t Belegt = 0;  // records and erased ones
  };

  static void Kodiere(std::u16string_view text, std::string& bytes);
  static std::u16string Dekodiert(std::string_view bytes);
  // A text is its length in bytes (one byte below 128, else two) and its
  // bytes.
  std::string_view Text(uint32_t anfang) const {
    const char* p = FBloecke[anfang / BlockLaenge].get() + anfang % BlockLaenge;
    size_t laenge = static_cast<unsigned char>(*p++);
    if (laenge >= 0x80) laenge = (laenge & 0x7F) | static_cast<size_t>(static_cast<unsigned char>(*p++)) << 7;
    return {p, laenge};
  }
  uint32_t Anhaengen(std::string_view bytes);
  uint32_t HashVon(std::u16string_view schluessel) const;
  // The first slot for a hash in a table of n slots.
  static size_t Platz(uint32_t h, size_t n) { return static_cast<size_t>((uint64_t(h) * n) >> 32); }
  // kodiert: the key's bytes where letter case counts.
  bool Gleich(uint32_t anfang, uint32_t hash, std::u16string_view schluessel, std::string_view kodiert,
              uint32_t h) const;
  // The slot of the record with the key; nullptr when there is none.
  template <typename S>
  const uint32_t* Suche(const TTafel& tafel, const std::deque<S>& saetze, std::u16string_view schluessel,
                        uint32_t h) const;
  // Adds a record whose key is not in the table.
  template <typename S>
  static void Einfuegen(TTafel& tafel, const std::deque<S>& saetze, uint32_t nummer);

  const bool FGenau;
  const THash FHash;
  std::vector<std::unique_ptr<char[]>> FBloecke;
  uint32_t FEnde = 0;  // next free offset
  std::deque<TWeg> FWeg;
  std::deque<TNeu> FNeu;
  TTafel FWegTafel, FNeuTafel;
  size_t FWegZahl = 0, FNeuZahl = 0;
  std::vector<std::u16string> FHerkunft;  // real folders of the entries moved in
  // The text of the last real name noted or let go, for sharing.
  uint32_t FLetzteAnfang = Geloescht;
};

class TTestlaufSicht : public TDateiWeiterleitung {
 public:
  explicit TTestlaufSicht(TDateiSystem& echt);

  TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) override;
  TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) override;
  bool CanOpen(std::u16string_view pfad) override;
  // Real entries that were moved away are left out; entries moved in follow
  // (for the search names "*" and "*.*" only). A listing also ends what the
  // view keeps of the files moved in other folders (see Vergiss).
  TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) override;
  // Notes the move: fails as the system would when the entry is not there,
  // the new path is taken or its folder missing, or the new name holds a
  // character that no Windows name may hold.
  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override;
  bool CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) override;
  TErgebnis DeleteDatei(std::u16string_view pfad) override;
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) override;
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) override;
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad, std::string_view inhalt) override;
  TErgebnis ErstelleEigenenOrdner(std::u16string_view pfad) override;
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override;
  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override;

  // Moves noted in memory now (files and folders).
  size_t Moves() const;

 private:
  // A folder moved into a folder: its name there (empty: its key) and where
  // it really is.
  struct TZugang {
    std::u16string Name;
    std::u16string Echt;
  };
  // The moves that concern one real folder. Keys are names as the system
  // compares them (upper-cased where letter case does not count). Folders
  // are few and stay; files are many and packed, and go (see Vergiss).
  struct TOrdner {
    explicit TOrdner(bool genau) : Dateien(genau) {}
    std::unordered_map<std::u16string, bool> Weg;  // real folder names moved away
    std::unordered_map<std::u16string, TZugang> Neu;
    TTestlaufDateien Dateien;
  };
  // Where a name of a folder of the view really is: what moved in by that
  // name, or the real entry by that name, or nothing (moved away).
  enum class TFund { Echt, Neu, Weg };
  TFund Finde(TOrdner& o, std::u16string_view schluessel, std::u16string& echt) const;
  TOrdner& Ordner(const std::u16string& schluessel);

  std::u16string Schluessel(std::u16string_view name) const;
  // Do two real paths reach one entry (a link itself, not its target)?
  bool IsSelbesEchtes(const std::u16string& a, const std::u16string& b);
  // The real path of a path of the view; false when it names nothing there
  // (fehler: FileNotFound, or PathNotFound for a missing folder on the way).
  bool Echt(std::u16string_view pfad, std::u16string& echt, uint32_t* fehler = nullptr);
  // The real folder (ending in "\") of a folder path of the view (ending in
  // "\"), and its key; false when a folder on the way was moved away.
  bool EchterOrdner(std::u16string_view ordner, std::u16string& echt, std::u16string& schluessel);
  // Files leave the view's memory once the walk lists the next folder: the
  // walk renames in a folder only between its listing and the next one.
  // The folder with the key ausser keeps its own.
  void Vergiss(std::u16string_view ausser);

  const bool FGenau;  // names are equal only code unit for code unit
  std::unordered_map<std::u16string, TOrdner> FOrdner;  // by the key of the real folder path
  std::vector<std::u16string> FMitDateien;             // keys of folders that hold file moves
  // The last folder resolved, as long as no folder moves.
  std::u16string FLetzterOrdner, FLetzterEcht, FLetzterSchluessel;
  bool FLetzterGilt = false;
};
