// The file system as a preview sees it: the real one with the preview's
// moves applied in memory. Listings, existence, attributes and reads answer
// as if every move so far had happened; nothing is ever written (every
// write is refused, a move is only noted). So the real walk, rename step and
// undo run over it, and show what they would do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/XoPlatform.h"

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
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override;
  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override;

  // Moves noted in memory now (files and folders).
  size_t Moves() const;

 private:
  // An entry moved into a folder: its name there (empty: its key) and where
  // it really is.
  struct TZugang {
    std::u16string Name;
    std::u16string Echt;
    bool IstOrdner;
  };
  // The moves that concern one real folder. Keys are names as the system
  // compares them (upper-cased where letter case does not count).
  struct TOrdner {
    std::unordered_map<std::u16string, bool> Weg;  // real names moved away (true: a folder)
    std::unordered_map<std::u16string, TZugang> Neu;
  };

  std::u16string Schluessel(std::u16string_view name) const;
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
