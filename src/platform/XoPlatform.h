// The operations this program needs from the operating system, named at the
// program's level and with Windows meaning on every platform: paths are
// Windows paths ("Z:\tmp\a.txt"), attributes are Windows attribute flags,
// failures are Win32 error codes. The operations come in three concerns:
// console, process (with the locale's text rules) and file system, each an
// interface of its own with one backend per platform (posix/, win32/). Every
// operation that can fail gives its value or its error code in one form,
// TOder. The run hands the file system to the parts that use it; the console
// and the process are one per process and are found through the accessors
// below, which a test points elsewhere with TSystemWahl.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/XoOder.h"

// The byte that a held file locks, on both backends alike, far beyond any
// content: the Windows build under Wine and the native program then see
// each other's hold (Wine maps a byte-range lock to a POSIX record lock).
inline constexpr uint64_t SperrByte = uint64_t(1) << 40;

// Windows file attribute flags.
inline constexpr uint32_t faReadOnly = 0x0001;
inline constexpr uint32_t faHidden = 0x0002;
inline constexpr uint32_t faSysFile = 0x0004;
inline constexpr uint32_t faDirectory = 0x0010;
inline constexpr uint32_t faArchive = 0x0020;
inline constexpr uint32_t faNormal = 0x0080;
inline constexpr uint32_t faReparsePoint = 0x0400;

// The process error mode flag that turns critical-error dialogs into errors.
inline constexpr uint32_t SEM_FAILCRITICALERRORS_ = 0x0001;

// Console mode bit 1: ENABLE_PROCESSED_OUTPUT / ENABLE_PROCESSED_INPUT.
inline constexpr uint32_t KonsolenModusVerarbeitet = 0x0001;

inline constexpr uint16_t VK_ESCAPE_ = 27;

enum class TKanal { Eingabe, Ausgabe };

// What GetConsoleScreenBufferInfo tells about the window: the largest window
// size and the visible window in 0-based screen-buffer coordinates.
struct TKonsolenInfo {
  int16_t MaxX = 0, MaxY = 0;
  int16_t Links = 0, Oben = 0, Rechts = 0, Unten = 0;
};

// One console input record, reduced to what the program reads of it.
struct TEingabeEreignis {
  bool IsTaste = false;     // EventType == KEY_EVENT
  bool TasteUnten = false;  // bKeyDown
  uint16_t VirtualKey = 0;  // wVirtualKeyCode
  char16_t Zeichen = 0;     // uChar.UnicodeChar, 0 for keys without a character
};

// One directory entry as the system's listing delivers it.
struct TVerzeichnisEintrag {
  std::u16string Name;
  uint32_t Attribute = 0;
  int64_t Groesse = 0;
};

// The process arguments. On Windows the backend hands over the whole command
// line (Zeile) and the program splits it itself; on POSIX the shell has split
// it already, and Liste holds argv[1..].
struct TArgumente {
  bool IsZeile = false;
  std::u16string Zeile;
  std::vector<std::u16string> Liste;
};

// How the host meets its users, where the program lives by the host's rules
// rather than Windows' (natively on Linux). The folders are in the Windows
// view, without a trailing "\"; all empty on Windows.
struct TUmgebung {
  // The shell has split the arguments and expanded the wildcards it could,
  // paths are written with "/", lines end with LF, and a user's files live in
  // folders of the user's, not beside the program.
  bool Nativ = false;
  std::u16string Wurzel;   // the host's root "/"
  std::u16string Heim;     // the user's home folder ($HOME, "~")
  std::u16string Konfig;   // where the user's settings go ($XDG_CONFIG_HOME)
  std::u16string Zustand;  // where the user's state goes ($XDG_STATE_HOME)
};

// Day and month names of the user's locale, as the runtime library keeps them.
struct TDatumsNamen {
  std::u16string KurzeTage[7];     // Sunday first
  std::u16string KurzeMonate[12];  // January first
  std::u16string LangeMonate[12];  // January first
};

// What makes a file the same file: its volume and its number there. Pfad is
// its full path with links resolved, for its final name. IsLink and
// IsVertraut tell of the entry asked for (the link itself when it is not
// followed): IsVertraut when it belongs to the runner (effective user) or
// to the system's administrator (root); a system that keeps no owners the
// program can ask says true.
struct TDateiIdentitaet {
  uint64_t Volume = 0;
  uint64_t Nummer = 0;
  std::u16string Pfad;
  bool IsLink = false;
  bool IsVertraut = true;
  bool operator==(const TDateiIdentitaet& b) const { return Volume == b.Volume && Nummer == b.Nummer; }
};

// A file opened for reading by TDateiSystem::OpenLeseDatei, in parts or
// whole (Lies(0, Groesse(), ...)), closed when the object goes away.
class TLeseDatei {
 public:
  virtual ~TLeseDatei() = default;
  // The length in bytes.
  virtual uint64_t Groesse() = 0;
  // Up to anzahl bytes from offset on into bytes (fewer only at the end of
  // the file).
  virtual TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) = 0;
};

// A file that OpenDateiExklusiv holds against other runs until the object
// goes away (also after Ersetze); writes go to its end. While it is held the
// file may end in zero bytes beyond what was written (a backend that maps it
// reserves ahead): Lies and Leser see only what was written, and Schliesse
// or the object's end cuts the rest off.
class THalteDatei {
 public:
  virtual ~THalteDatei() = default;
  // Appends all bytes at the end.
  virtual TErgebnis Write(std::string_view bytes) = 0;
  // Cuts the file back to the given length (and writes on from there).
  virtual TErgebnis Truncate(uint64_t laenge) = 0;
  // The whole content, read from the start; fails (FileTooLarge) when the
  // file holds more than hoechstens bytes.
  virtual TOder<std::string> Lies(uint64_t hoechstens) = 0;
  // A reader of this very file, for reads in parts.
  virtual TOder<std::unique_ptr<TLeseDatei>> Leser() = 0;
  // Puts this file in the place of ziel in one atomic step (replacing a file
  // there); it stays open and held, and writes go on into it.
  virtual TErgebnis Ersetze(std::u16string_view ziel) = 0;
  // Removes the file; nothing more may be written.
  virtual TErgebnis Loesche() = 0;
  // Puts the content on the disk and closes the file, which lets go of it;
  // the outcome of both. Nothing more may be done with it afterwards.
  virtual TErgebnis Schliesse() = 0;
};

// The console of the process: standard output, the keyboard, the beep.
class TKonsolenSystem {
 public:
  virtual ~TKonsolenSystem() = default;
  // Screen-buffer figures of standard output; fails when it is no console.
  virtual TOder<TKonsolenInfo> GetKonsolenInfo() = 0;
  virtual TOder<uint32_t> GetKonsolenModus(TKanal kanal) = 0;
  virtual TErgebnis SetKonsolenModus(TKanal kanal, uint32_t modus) = 0;
  // Writes text to standard output in the output code page (the console's,
  // or the ANSI code page when redirected).
  virtual TErgebnis WriteAusgabe(std::u16string_view text) = 0;
  // Number of waiting console input events; fails when standard input is no
  // console (then nothing can be read).
  virtual TOder<uint32_t> GetEreignisAnzahl() = 0;
  // Reads one input event, waiting for it; fails when nothing can be read.
  virtual TOder<TEingabeEreignis> ReadEreignis() = 0;
  // The system's default message beep.
  virtual void Beep() = 0;
  // The walk's look for Esc, without waiting: true when an Esc key went down.
  // A backend that can look at the input without taking it takes the Esc
  // events alone and leaves every other where it is; this one reads the
  // waiting events up to the first Esc down. Fails when nothing can be read.
  virtual TOder<bool> NimmEsc();
  // Has the system asked the process to stop: Ctrl+C or Ctrl+Break, the
  // console window closed, logoff or shutdown? The walk then stops as at Esc.
  virtual bool IsStopVerlangt() { return false; }
};

// The process: its program file, arguments and error mode, and the text
// rules of its locale. Text belongs here, not with the console: upper-casing,
// the ANSI code page and the day and month names are what the process's
// locale says, and file names, list files and the log use them alike.
class TProzessSystem {
 public:
  virtual ~TProzessSystem() = default;
  virtual std::u16string GetProgrammPfad() = 0;
  virtual TArgumente GetArgumente() = 0;
  // Sets the process error mode, returns the one in force before.
  virtual uint32_t SetFehlermodus(uint32_t modus) = 0;
  // Lets the given time pass (a pause before the next attempt).
  virtual void Warte(uint32_t millisekunden) = 0;
  virtual TDatumsNamen GetDatumsNamen() = 0;
  // The host's rules and the user's folders; Windows' rules unless a backend
  // says otherwise.
  virtual TUmgebung GetUmgebung() { return {}; }

  // In-place upper-casing, one code unit for one code unit.
  virtual void UpperCase(std::u16string& text) = 0;
  // Decodes bytes in the 8-bit (ANSI) code page of the system.
  virtual std::u16string DecodeAnsi(std::string_view bytes) = 0;
  // Decodes bytes in a Windows code page (1252, 1250, 932 ...).
  virtual std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) = 0;
};

// The file system, in Windows paths.
class TDateiSystem {
 public:
  // Takes the entries of a listing one by one; the entry given is reused
  // for the next one.
  using TNimm = std::function<void(const TVerzeichnisEintrag&)>;

  virtual ~TDateiSystem() = default;
  // GetFullPathNameW: absolute path, "." and ".." resolved, "/" made "\",
  // wildcards left alone. Empty in, empty out.
  virtual TOder<std::u16string> GetFullPath(std::u16string_view pfad) = 0;
  // Attribute flags of a path. linkFolgen: read the target of a symbolic
  // link instead of the link.
  virtual TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) = 0;
  // Sets the attribute flags, of a link's target when it has one.
  virtual TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) = 0;
  // Can the path (a link followed) be opened for reading, file or folder?
  virtual bool CanOpen(std::u16string_view pfad) = 0;
  // FindFirstFileW / FindNextFileW: every entry matching the search path (a
  // folder path with a wildcard name at its end, usually "...\*"), in the
  // system's order, "." and ".." included where the system lists them,
  // handed to nimm one by one. Fails when the listing cannot be opened, or
  // has no entry.
  virtual TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) = 0;
  // Moves an entry to a new path: never a copy, and fails when the new path
  // is taken (by a link whose target is missing too). A link is moved
  // itself, or not at all.
  virtual TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) = 0;
  // May the entry at the full path alt get the full path neu, as far as the
  // names tell? false when this system would take the new name for another
  // thing than an entry of that name (a device), when its own programs
  // could not handle that name, or when it cannot name the entry exactly.
  virtual bool CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) = 0;
  virtual TErgebnis DeleteDatei(std::u16string_view pfad) = 0;
  // Total bytes of the volume whose root folder is given.
  virtual TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) = 0;
  // Opens a file for reading, while others may read but not write it. A
  // folder is no file to read: AccessDenied.
  virtual TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) = 0;
  // Opens an existing file for reading and writing and holds it against
  // every other process that opens it this way (or tests it with
  // IsDateiGehalten) until it is closed, also after Ersetze. Its content
  // stays; writes go to its end. Held elsewhere: SharingViolation; missing:
  // FileNotFound. Only a plain file that belongs to the runner is opened,
  // never a link, a device or a pipe, nor through a link: anything else
  // fails (AccessDenied) without being touched.
  virtual TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) = 0;
  // Creates a new file holding inhalt and holds it as OpenDateiExklusiv
  // does. Never through a link: any entry at the path (a link whose target
  // is missing too) fails it with FileExists. Where the system can, the
  // file appears at the path with its whole content or not at all.
  virtual TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad,
                                                                  std::string_view inhalt) = 0;
  // Does another process hold the file as OpenDateiExklusiv does? Fails
  // when that cannot be found out, as for a missing file (FileNotFound);
  // mind that the outcome in a condition tells success, not the answer.
  virtual TOder<bool> IsDateiGehalten(std::u16string_view pfad) = 0;
  // The identity of the file or folder at the path (of a link's target with
  // linkFolgen).
  virtual TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) = 0;
  // Must an entry's attribute flags be cleared for a move of it? Windows
  // keeps the flags apart from the right to rename; a POSIX rename within a
  // folder depends on the folder alone, never on the entry's own mode.
  virtual bool IsAttributeLoeschenVorMove() = 0;
  // Are two names one entry only when they are equal code unit for code
  // unit? Not on Windows: names there ignore letter case, and are compared
  // as TProzessSystem::UpperCase gives them.
  virtual bool IsNamenGenau() = 0;
  // Does a move refused as AlreadyExists or FileExists mean that another
  // entry holds the new name, as this system compares names, and does no
  // move ever take a name from another entry? Then the move itself answers
  // whether a name is free, and nothing need be asked before it. A move to
  // a name that differs from the entry's own in letter case alone, where
  // case does not count, is the entry's own rename, no collision.
  virtual bool IsMoveAntwortWahr() = 0;
  // Creates the folder and the missing folders above it, each one that only
  // its owner may enter where the system knows such rights. Not where the
  // program never needs it (Windows): NotSupported.
  virtual TErgebnis ErstelleEigenenOrdner(std::u16string_view pfad) {
    (void)pfad;
    return Fehlschlag(WinFehler::NotSupported);
  }
};

// The systems in force: the platform's own unless a TSystemWahl has put
// others in their place.
TKonsolenSystem& KonsolenSystem();
TProzessSystem& ProzessSystem();
TDateiSystem& DateiSystem();

// Puts the given systems in force for its lifetime, and the ones in force
// before it back afterwards; nullptr leaves a concern as it is. The one way
// in which a test's system takes the place of the platform's.
class TSystemWahl {
 public:
  TSystemWahl(TKonsolenSystem* konsole, TProzessSystem* prozess, TDateiSystem* datei);
  ~TSystemWahl();
  TSystemWahl(const TSystemWahl&) = delete;
  TSystemWahl& operator=(const TSystemWahl&) = delete;

 private:
  TKonsolenSystem* FKonsole;
  TProzessSystem* FProzess;
  TDateiSystem* FDatei;
};

// The platform's own backends.
TKonsolenSystem& PlatformKonsole();
TProzessSystem& PlatformProzess();
TDateiSystem& PlatformDatei();

// Prepares the platform backend with the arguments of main(); called first.
void InitPlatform(int argc, char** argv);

// Forward every operation of a concern to another system; a test derives
// from one (or more) and overrides the operations it stands for.
class TKonsolenWeiterleitung : public TKonsolenSystem {
 public:
  explicit TKonsolenWeiterleitung(TKonsolenSystem& ziel) : KonsolenZiel(ziel) {}
  TOder<TKonsolenInfo> GetKonsolenInfo() override { return KonsolenZiel.GetKonsolenInfo(); }
  TOder<uint32_t> GetKonsolenModus(TKanal k) override { return KonsolenZiel.GetKonsolenModus(k); }
  TErgebnis SetKonsolenModus(TKanal k, uint32_t m) override { return KonsolenZiel.SetKonsolenModus(k, m); }
  TErgebnis WriteAusgabe(std::u16string_view t) override { return KonsolenZiel.WriteAusgabe(t); }
  TOder<uint32_t> GetEreignisAnzahl() override { return KonsolenZiel.GetEreignisAnzahl(); }
  TOder<TEingabeEreignis> ReadEreignis() override { return KonsolenZiel.ReadEreignis(); }
  void Beep() override { KonsolenZiel.Beep(); }
  // NimmEsc is not forwarded: the base's goes through the two reads above,
  // which a test may stand in for.
  bool IsStopVerlangt() override { return KonsolenZiel.IsStopVerlangt(); }

 protected:
  TKonsolenSystem& KonsolenZiel;
};

class TProzessWeiterleitung : public TProzessSystem {
 public:
  explicit TProzessWeiterleitung(TProzessSystem& ziel) : ProzessZiel(ziel) {}
  std::u16string GetProgrammPfad() override { return ProzessZiel.GetProgrammPfad(); }
  TArgumente GetArgumente() override { return ProzessZiel.GetArgumente(); }
  uint32_t SetFehlermodus(uint32_t m) override { return ProzessZiel.SetFehlermodus(m); }
  void Warte(uint32_t ms) override { ProzessZiel.Warte(ms); }
  TDatumsNamen GetDatumsNamen() override { return ProzessZiel.GetDatumsNamen(); }
  TUmgebung GetUmgebung() override { return ProzessZiel.GetUmgebung(); }
  void UpperCase(std::u16string& t) override { ProzessZiel.UpperCase(t); }
  std::u16string DecodeAnsi(std::string_view b) override { return ProzessZiel.DecodeAnsi(b); }
  std::u16string DecodeCodepage(uint32_t cp, std::string_view b) override {
    return ProzessZiel.DecodeCodepage(cp, b);
  }

 protected:
  TProzessSystem& ProzessZiel;
};

class TDateiWeiterleitung : public TDateiSystem {
 public:
  explicit TDateiWeiterleitung(TDateiSystem& ziel) : DateiZiel(ziel) {}
  TOder<std::u16string> GetFullPath(std::u16string_view p) override { return DateiZiel.GetFullPath(p); }
  TOder<uint32_t> GetAttribute(std::u16string_view p, bool l) override { return DateiZiel.GetAttribute(p, l); }
  TErgebnis SetAttribute(std::u16string_view p, uint32_t a) override { return DateiZiel.SetAttribute(p, a); }
  bool CanOpen(std::u16string_view p) override { return DateiZiel.CanOpen(p); }
  TErgebnis ListEintraege(std::u16string_view s, const TNimm& n) override { return DateiZiel.ListEintraege(s, n); }
  TErgebnis MoveEintrag(std::u16string_view a, std::u16string_view n) override { return DateiZiel.MoveEintrag(a, n); }
  bool CanMoveEintrag(std::u16string_view a, std::u16string_view n) override {
    return DateiZiel.CanMoveEintrag(a, n);
  }
  TErgebnis DeleteDatei(std::u16string_view p) override { return DateiZiel.DeleteDatei(p); }
  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view w) override { return DateiZiel.GetLaufwerkGroesse(w); }
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view p) override {
    return DateiZiel.OpenLeseDatei(p);
  }
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view p) override {
    return DateiZiel.OpenDateiExklusiv(p);
  }
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view p, std::string_view i) override {
    return DateiZiel.CreateDateiExklusiv(p, i);
  }
  TOder<bool> IsDateiGehalten(std::u16string_view p) override { return DateiZiel.IsDateiGehalten(p); }
  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view p, bool l) override {
    return DateiZiel.GetIdentitaet(p, l);
  }
  bool IsAttributeLoeschenVorMove() override { return DateiZiel.IsAttributeLoeschenVorMove(); }
  bool IsNamenGenau() override { return DateiZiel.IsNamenGenau(); }
  bool IsMoveAntwortWahr() override { return DateiZiel.IsMoveAntwortWahr(); }
  TErgebnis ErstelleEigenenOrdner(std::u16string_view p) override { return DateiZiel.ErstelleEigenenOrdner(p); }

 protected:
  TDateiSystem& DateiZiel;
};
