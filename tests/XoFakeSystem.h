// An in-memory file system in the program's Windows view, for logic tests:
// a tree of folders, files and links under drive letters, with a switch for
// names that ignore letter case, attributes, files held by another run, and
// counts of the calls made (faults come from a TStoerung over it).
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
  // Installs itself as the file system in force; the destructor puts back
  // the one that was in force before.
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
  bool AttributeVorMove = true;          // IsAttributeLoeschenVorMove: Windows' answer
  bool MoveAntwortet = true;             // with exact names, the move may answer whether a name is free
  // Called before every move attempt, and after every successful move.
  std::function<void(std::u16string_view alt, std::u16string_view neu)> VorMove, NachMove;

  // --- Counts of calls -----------------------------------------------------
  struct TAufrufe {
    int GetFullPath = 0, GetAttribute = 0, SetAttribute = 0, CanOpen = 0, ListEintraege = 0, MoveEintrag = 0,
        DeleteDatei = 0, ReadDatei = 0, CreateDatei = 0, Write = 0, Truncate = 0,
        OpenDateiExklusiv = 0, Ersetze = 0, GetIdentitaet = 0, OpenLeseDatei = 0, Lies = 0;
  } Aufrufe;
  size_t GroessterLeseteil = 0;  // the most bytes one read of an OpenLeseDatei file asked for
  // Every successful move, as "alt>neu".
  std::vector<std::u16string> Moves;
  // Every SetAttribute call, as "pfad=wert" (wert in decimal).
  std::vector<std::u16string> AttributSchreiben;
  // Every GetAttribute call, as "pfad" followed by " (Link gefolgt)" when so.
  std::vector<std::u16string> AttributLesen;

  // --- TDateiSystem ---------------------------------------------------------
  std::u16string GetFullPath(std::u16string_view pfad, uint32_t& fehler) override;
  int64_t GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) override;
  bool SetAttribute(std::u16string_view pfad, uint32_t attribute) override;
  bool CanOpen(std::u16string_view pfad) override;
  bool ListEintraegeEinzeln(std::u16string_view suchpfad, const std::function<void(const TVerzeichnisEintrag&)>& nimm,
                            uint32_t& fehler) override;
  bool MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) override;
  bool CanMoveEintrag(std::u16string_view, std::u16string_view neu) override {
    return !NeuVerboten.count(std::u16string(neu));
  }
  bool DeleteDatei(std::u16string_view pfad) override;
  int64_t GetLaufwerkGroesse(std::u16string_view wurzel) override;
  uint32_t ReadDatei(std::u16string_view pfad, std::string& inhalt) override;
  std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) override;
  std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view pfad, uint32_t& fehler) override;
  std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) override;
  bool IsDateiGehalten(std::u16string_view pfad) override;
  bool GetIdentitaet(std::u16string_view pfad, bool linkFolgen, TDateiIdentitaet& identitaet) override;
  bool IsAttributeLoeschenVorMove() override { return AttributeVorMove; }
  bool IsNamenGenau() override { return !GrossKleinEgal && MoveAntwortet; }

  struct TKnoten;
  class TSchreiber;

 private:
  TKnoten* Wurzel(char16_t laufwerk, bool anlegen);
  TKnoten* Finde(std::u16string_view pfad, bool letztenLinkFolgen, uint32_t* fehler = nullptr) const;
  TKnoten* NeueDatei(std::u16string_view pfad, uint32_t& fehler);
  TKnoten* Kind(const TKnoten* ordner, std::u16string_view name) const;
  TKnoten* Anlegen(std::u16string_view pfad, uint32_t attribute);
  TKnoten* FolgeLink(TKnoten* k, int tiefe) const;
  std::u16string PfadVon(const TKnoten* k) const;
  void Entferne(TKnoten* k);
  bool GleicherName(std::u16string_view a, std::u16string_view b) const;

  TDateiSystem* FVorher;
  std::vector<std::unique_ptr<TKnoten>> FWurzeln;
  std::set<const TKnoten*> FGehalten;  // files held by OpenDateiExklusiv
};

// The process of a run in the fake: its program file is the one given, the
// rest the platform's. While it lives it is the process in force.
class TFakeProzess : public TProzessWeiterleitung {
 public:
  TFakeProzess() : TProzessWeiterleitung(PlatformSystem()) { SetProzessSystem(this); }
  ~TFakeProzess() override { SetProzessSystem(nullptr); }
  std::u16string GetProgrammPfad() override { return ProgrammPfad; }
  std::u16string ProgrammPfad = u"C:\\Bin\\umbenenner.exe";
};
