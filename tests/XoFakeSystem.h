// An in-memory file system in the program's Windows view, for logic tests:
// a tree of folders, files and links under drive letters, with a switch for
// names that ignore letter case, attributes, files held by another run, and
// counts of the calls made (faults come from a TStoerung over it). While it
// lives it is the file system in force.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "XoStoerung.h"
#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "rename/XoLogdatei.h"
#include "system/XoHilfen.h"

class TFakeSystem : public TDateiSystem {
 public:
  // Out of line, where TKnoten is complete.
  TFakeSystem();
  ~TFakeSystem() override;

  // --- Building and looking at the tree (full paths such as "C:\M\a.txt";
  // missing parent folders are made) -----------------------------------
  void Ordner(std::u16string_view pfad, uint32_t attribute = 0);
  void Datei(std::u16string_view pfad, std::string inhalt = {}, uint32_t attribute = faArchive);
  // A symbolic link to ziel (a full path), listed as a folder when aufOrdner.
  void Link(std::u16string_view pfad, std::u16string_view ziel, bool aufOrdner);
  bool Existiert(std::u16string_view pfad) const;
  std::string Inhalt(std::u16string_view pfad) const;
  // The entry's own attributes (a link not followed); -1 when missing.
  int64_t Attribute(std::u16string_view pfad) const;
  // Every path below the folder, relative, sorted; folders end with "\",
  // links with "@".
  std::vector<std::u16string> Baum(std::u16string_view ordner) const;
  // The names in a folder in listing order.
  std::vector<std::u16string> Namen(std::u16string_view ordner) const;

  // --- Switches ------------------------------------------------------------
  bool GrossKleinEgal = true;                // names alike in a-z/A-Z
  std::set<std::u16string> NeuVerboten;  // CanMoveEintrag refuses these new paths
  std::set<std::u16string> Gehalten;     // these files are held by another run
  std::set<std::u16string> Fremd;        // the entries at these paths belong to another user
  bool AttributeVorMove = true;          // IsAttributeLoeschenVorMove: Windows' answer
  bool MoveAntwortet = true;             // IsMoveAntwortWahr: the move may answer whether a name is free
  bool FlagsSperrenMove = false;         // a move of an entry with a read-only, hidden or system flag: AccessDenied
  // Called before every move attempt, and after every successful move.
  std::function<void(std::u16string_view alt, std::u16string_view neu)> VorMove, NachMove;

  // --- Counts of calls, failed ones included --------------------------------
  // OpenLeseDatei counts every open for reading, a whole file's included;
  // Lies counts the reads of a TLeseDatei, LiesGehalten those of a held
  // file; Write, Truncate, Ersetze and Loesche are a held file's.
  struct TAufrufe {
    int GetFullPath = 0, GetAttribute = 0, SetAttribute = 0, CanOpen = 0, ListEintraege = 0, MoveEintrag = 0,
        DeleteDatei = 0, GetLaufwerkGroesse = 0, OpenLeseDatei = 0, Lies = 0, OpenDateiExklusiv = 0,
        LiesGehalten = 0, Write = 0, Truncate = 0, Ersetze = 0, Loesche = 0, IsDateiGehalten = 0,
        GetIdentitaet = 0, CreateDateiExklusiv = 0, Schliesse = 0;
    bool operator==(const TAufrufe&) const = default;
  } Aufrufe;
  size_t GroessterLeseteil = 0;  // the most bytes one read of an OpenLeseDatei file asked for
  // Every successful move, as "alt>neu".
  std::vector<std::u16string> Moves;
  // Every SetAttribute call, as "pfad=wert" (wert in decimal).
  std::vector<std::u16string> AttributSchreiben;
  // Every GetAttribute call, as "pfad" followed by " (Link gefolgt)" when so.
  std::vector<std::u16string> AttributLesen;

  // --- TDateiSystem ---------------------------------------------------------
  TOder<std::u16string> GetFullPath(std::u16string_view pfad) override;
  TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) override;
  TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) override;
  bool CanOpen(std::u16string_view pfad) override;
  TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) override;
  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override;
  bool CanMoveEintrag(std::u16string_view, std::u16string_view neu) override {
    return !NeuVerboten.count(std::u16string(neu));
  }
  // A file this system holds is refused with SharingViolation, as Windows
  // refuses a file opened without sharing.
  TErgebnis DeleteDatei(std::u16string_view pfad) override;
  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) override;
  // A folder is refused with AccessDenied, as the backends refuse it.
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) override;
  // Only an existing file that is no link and not Fremd.
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) override;
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad, std::string_view inhalt) override;
  // Held by another run (Gehalten) or through this system.
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override;
  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override;
  bool IsAttributeLoeschenVorMove() override { return AttributeVorMove; }
  bool IsNamenGenau() override { return !GrossKleinEgal; }
  bool IsMoveAntwortWahr() override { return MoveAntwortet; }

  struct TKnoten;
  class THalter;

 private:
  TKnoten* Wurzel(char16_t laufwerk, bool anlegen);
  // The entry at the path, or the code of a path that leads nowhere.
  TOder<TKnoten*> Finde(std::u16string_view pfad, bool letztenLinkFolgen) const;
  TKnoten* Knoten(std::u16string_view pfad, bool letztenLinkFolgen) const {
    return Finde(pfad, letztenLinkFolgen).Oder(nullptr);
  }
  TOder<TKnoten*> NeueDatei(std::u16string_view pfad);
  TKnoten* Kind(const TKnoten* ordner, std::u16string_view name) const;
  TKnoten* Anlegen(std::u16string_view pfad, uint32_t attribute);
  TKnoten* FolgeLink(TKnoten* k, int tiefe) const;
  std::u16string PfadVon(const TKnoten* k) const;
  void Entferne(TKnoten* k);
  bool GleicherName(std::u16string_view a, std::u16string_view b) const;
  bool IsGehalten(std::u16string_view pfad, const TKnoten* k) const;

  std::vector<std::unique_ptr<TKnoten>> FWurzeln;
  std::set<const TKnoten*> FGehalten;  // files held by OpenDateiExklusiv
  TSystemWahl FWahl{nullptr, nullptr, this};
};

// The process of a run in the fake: its program file is the one given, the
// rest the platform's. While it lives it is the process in force.
class TFakeProzess : public TProzessWeiterleitung {
 public:
  TFakeProzess() : TProzessWeiterleitung(PlatformProzess()) {}
  std::u16string GetProgrammPfad() override { return ProgrammPfad; }
  // Time passes without a wait: it is only added up.
  void Warte(uint32_t ms) override { Gewartet += ms; }
  // Windows' rules, on every platform alike.
  TUmgebung GetUmgebung() override { return {}; }
  std::u16string ProgrammPfad = u"C:\\Bin\\umbenenner.exe";
  uint64_t Gewartet = 0;  // milliseconds

 private:
  TSystemWahl FWahl{nullptr, this, nullptr};
};
