// The operations this program needs from the operating system, named at the
// program's level and with Windows meaning on every platform: paths are
// Windows paths ("Z:\tmp\a.txt"), attributes are Windows attribute flags,
// failures are Win32 error codes. The operations come in three concerns:
// console, process (with the locale's text rules) and file system. One
// backend per platform implements all of them (TSystem); tests replace each
// concern in force on its own, with a fake or a wrapper that injects faults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Win32 error codes that the program looks at or that the POSIX backend
// reports. Own names, so that they never clash with <windows.h> macros.
namespace WinFehler {
inline constexpr uint32_t Ok = 0;
inline constexpr uint32_t FileNotFound = 2;
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t TooManyOpenFiles = 4;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidHandle = 6;
inline constexpr uint32_t NotEnoughMemory = 8;
inline constexpr uint32_t InvalidDrive = 15;
inline constexpr uint32_t NotSameDevice = 17;
inline constexpr uint32_t WriteFault = 29;
inline constexpr uint32_t ReadFault = 30;
inline constexpr uint32_t NotReady = 21;
inline constexpr uint32_t SharingViolation = 32;
inline constexpr uint32_t HandleDiskFull = 39;
inline constexpr uint32_t NotSupported = 50;
inline constexpr uint32_t BadNetpath = 53;
inline constexpr uint32_t BadNetName = 67;
inline constexpr uint32_t FileExists = 80;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t BrokenPipe = 109;
inline constexpr uint32_t DiskFull = 112;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t DirNotEmpty = 145;
inline constexpr uint32_t BadPathname = 161;
inline constexpr uint32_t AlreadyExists = 183;
inline constexpr uint32_t FilenameExcedRange = 206;
inline constexpr uint32_t NoData = 232;
inline constexpr uint32_t DirectoryName = 267;  // ERROR_DIRECTORY: not a folder
inline constexpr uint32_t CantResolveFilename = 1921;
inline constexpr uint32_t Unbekannt = 31;  // ERROR_GEN_FAILURE
}  // namespace WinFehler

// The byte that OpenDateiExklusiv locks, on both backends alike, far beyond
// any content: the Windows build under Wine and the native program then see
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
  bool IstTaste = false;    // EventType == KEY_EVENT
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
  bool IstZeile = false;
  std::u16string Zeile;
  std::vector<std::u16string> Liste;
};

// Day and month names of the user's locale, as the runtime library keeps them.
struct TDatumsNamen {
  std::u16string KurzeTage[7];     // Sunday first
  std::u16string KurzeMonate[12];  // January first
  std::u16string LangeMonate[12];  // January first
};

// What makes a file the same file: its volume and its number there. Pfad is
// its full path with links resolved, for its final name.
struct TDateiIdentitaet {
  uint64_t Volume = 0;
  uint64_t Nummer = 0;
  std::u16string Pfad;
  bool operator==(const TDateiIdentitaet& b) const { return Volume == b.Volume && Nummer == b.Nummer; }
};

// A file opened for writing: created (or emptied) by TDateiSystem::CreateDatei, or
// held against other runs by TDateiSystem::OpenDateiExklusiv, and closed when the
// object goes away.
class TSchreibDatei {
 public:
  virtual ~TSchreibDatei() = default;
  // Appends all bytes at the end; 0 or the Win32 error code.
  virtual uint32_t Write(std::string_view bytes) = 0;
  // Cuts the file back to the given length (and writes on from there).
  virtual uint32_t Truncate(uint64_t laenge) = 0;
  // Files of OpenDateiExklusiv only; the others answer NotSupported.
  // The whole content, read from the start.
  virtual uint32_t Lies(std::string& inhalt);
  // Puts this file in the place of ziel in one atomic step (replacing a file
  // there); it stays open and held, and writes go on into it.
  virtual uint32_t Ersetze(std::u16string_view ziel);
  // Removes the file; nothing more may be written.
  virtual uint32_t Loesche();
};

// A file opened for reading parts of it by TDateiSystem::OpenLeseDatei, closed
// when the object goes away.
class TLeseDatei {
 public:
  virtual ~TLeseDatei() = default;
  // The length in bytes.
  virtual uint64_t Groesse() = 0;
  // Up to anzahl bytes from offset on (fewer only at the end of the file);
  // 0 or the error code.
  virtual uint32_t Lies(uint64_t offset, size_t anzahl, std::string& bytes) = 0;
};

// The console of the process: standard output, the keyboard, the beep.
class TKonsolenSystem {
 public:
  virtual ~TKonsolenSystem() = default;
  // Screen-buffer figures of standard output; false when it is no console.
  virtual bool GetKonsolenInfo(TKonsolenInfo& info) = 0;
  virtual bool GetKonsolenModus(TKanal kanal, uint32_t& modus) = 0;
  virtual bool SetKonsolenModus(TKanal kanal, uint32_t modus) = 0;
  // Writes text to standard output in the output code page (the console's,
  // or the ANSI code page when redirected); 0 or the Win32 error code.
  virtual uint32_t WriteAusgabe(std::u16string_view text) = 0;
  // Number of waiting console input events; -1 when standard input is no
  // console (then nothing can be read).
  virtual int GetEreignisAnzahl() = 0;
  // Reads one input event, waiting for it; false when nothing can be read.
  virtual bool ReadEreignis(TEingabeEreignis& ereignis) = 0;
  // The system's default message beep.
  virtual void Beep() = 0;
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
  virtual TDatumsNamen GetDatumsNamen() = 0;

  // In-place upper-casing, one code unit for one code unit.
  virtual void UpperCase(std::u16string& text) = 0;
  // The 8-bit (ANSI) code page of the system.
  virtual std::string EncodeAnsi(std::u16string_view text) = 0;
  virtual std::u16string DecodeAnsi(std::string_view bytes) = 0;
  virtual bool IsAnsiUtf8() = 0;
  // Decodes bytes in a Windows code page (1252, 1250, 932 ...).
  virtual std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) = 0;
};

// The file system, in Windows paths.
class TDateiSystem {
 public:
  virtual ~TDateiSystem() = default;
  // GetFullPathNameW: absolute path, "." and ".." resolved, "/" made "\",
  // wildcards left alone. Empty in, empty out. fehler: 0 or the error code.
  virtual std::u16string GetFullPath(std::u16string_view pfad, uint32_t& fehler) = 0;
  // Attribute flags of a path, -1 on failure (fehler then holds the code).
  // linkFolgen: read the target of a symbolic link instead of the link.
  virtual int64_t GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler = nullptr) = 0;
  // Sets the attribute flags, of a link's target when it has one.
  virtual bool SetAttribute(std::u16string_view pfad, uint32_t attribute) = 0;
  // Can the path (a link followed) be opened for reading, file or folder?
  virtual bool CanOpen(std::u16string_view pfad) = 0;
  // FindFirstFileW / FindNextFileW: every entry matching the search path (a
  // folder path with a wildcard name at its end, usually "...\*"), in the
  // system's order, "." and ".." included where the system lists them,
  // handed to nimm one by one (the entry given is reused for the next one).
  // false (with fehler) when the listing cannot be opened, or has no entry.
  virtual bool ListEintraegeEinzeln(std::u16string_view suchpfad,
                                    const std::function<void(const TVerzeichnisEintrag&)>& nimm,
                                    uint32_t& fehler) = 0;
  // The same, all entries collected.
  bool ListEintraege(std::u16string_view suchpfad, std::vector<TVerzeichnisEintrag>& eintraege, uint32_t& fehler) {
    eintraege.clear();
    return ListEintraegeEinzeln(suchpfad, [&](const TVerzeichnisEintrag& e) { eintraege.push_back(e); }, fehler);
  }
  // Moves an entry to a new path: never a copy, and fails when the new path
  // is taken (by a link whose target is missing too). A link is moved
  // itself, or not at all.
  virtual bool MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler = nullptr) = 0;
  // May the entry at the full path alt get the full path neu, as far as the
  // names tell? false when this system would take the new name for another
  // thing than an entry of that name (a device), when its own programs
  // could not handle that name, or when it cannot name the entry exactly.
  virtual bool CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) = 0;
  virtual bool DeleteDatei(std::u16string_view pfad) = 0;
  // Total bytes of the volume whose root folder is given; -1 on failure.
  virtual int64_t GetLaufwerkGroesse(std::u16string_view wurzel) = 0;
  // Reads a whole file, opened for reading while others may read but not
  // write it. 0 or the error code.
  virtual uint32_t ReadDatei(std::u16string_view pfad, std::string& inhalt) = 0;
  // Opens a file as ReadDatei does, to read it in parts; nullptr with fehler set.
  virtual std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) = 0;
  // Creates the file, or empties an existing one; nullptr with fehler set.
  virtual std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view pfad, uint32_t& fehler) = 0;

  // Opens the file for reading and writing, creating it when missing, and
  // holds it against every other process that opens it this way (or tests
  // it with IsDateiGehalten) until it is closed, also after Ersetze. Its
  // content stays; writes go to its end. nullptr with fehler set; held
  // elsewhere: SharingViolation. A process that dies lets go of it.
  virtual std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) = 0;
  // Does another process hold the file as OpenDateiExklusiv does?
  virtual bool IsDateiGehalten(std::u16string_view pfad) = 0;
  // The identity of the file or folder at the path (of a link's target with
  // linkFolgen); false when it cannot be found.
  virtual bool GetIdentitaet(std::u16string_view pfad, bool linkFolgen, TDateiIdentitaet& identitaet) = 0;
  // Must an entry's attribute flags be cleared for a move of it? Windows
  // keeps the flags apart from the right to rename; a POSIX rename within a
  // folder depends on the folder alone, never on the entry's own mode.
  virtual bool IsAttributeLoeschenVorMove() = 0;
  // Are two names one entry only when they are equal code unit for code
  // unit, and does a move refused as AlreadyExists or FileExists always mean
  // that the new name is taken? Then the move itself can answer whether a
  // name is free. Not on Windows: names there ignore letter case, and a move
  // to a name that differs from the entry's own in case alone succeeds.
  virtual bool IsNamenGenau() = 0;
};

// One backend per platform implements every concern.
class TSystem : public TKonsolenSystem, public TProzessSystem, public TDateiSystem {};

// Each concern in force: the platform's own unless a test has set another.
TKonsolenSystem& KonsolenSystem();
TProzessSystem& ProzessSystem();
TDateiSystem& DateiSystem();
// Sets one concern in force; nullptr puts the platform's own back.
void SetKonsolenSystem(TKonsolenSystem* system);
void SetProzessSystem(TProzessSystem* system);
void SetDateiSystem(TDateiSystem* system);
// Sets every concern to one system; nullptr puts the platform's own back.
void SetSystem(TSystem* system);
// The platform's own backend.
TSystem& PlatformSystem();

// Prepares the platform backend with the arguments of main(); called first.
void InitPlatform(int argc, char** argv);

// Forward every operation of a concern to another system; a test derives
// from one (or more) and overrides the operations it stands for.
class TKonsolenWeiterleitung : public TKonsolenSystem {
 public:
  explicit TKonsolenWeiterleitung(TKonsolenSystem& ziel) : KonsolenZiel(ziel) {}
  bool GetKonsolenInfo(TKonsolenInfo& info) override { return KonsolenZiel.GetKonsolenInfo(info); }
  bool GetKonsolenModus(TKanal k, uint32_t& m) override { return KonsolenZiel.GetKonsolenModus(k, m); }
  bool SetKonsolenModus(TKanal k, uint32_t m) override { return KonsolenZiel.SetKonsolenModus(k, m); }
  uint32_t WriteAusgabe(std::u16string_view t) override { return KonsolenZiel.WriteAusgabe(t); }
  int GetEreignisAnzahl() override { return KonsolenZiel.GetEreignisAnzahl(); }
  bool ReadEreignis(TEingabeEreignis& e) override { return KonsolenZiel.ReadEreignis(e); }
  void Beep() override { KonsolenZiel.Beep(); }

 protected:
  TKonsolenSystem& KonsolenZiel;
};

class TProzessWeiterleitung : public TProzessSystem {
 public:
  explicit TProzessWeiterleitung(TProzessSystem& ziel) : ProzessZiel(ziel) {}
  std::u16string GetProgrammPfad() override { return ProzessZiel.GetProgrammPfad(); }
  TArgumente GetArgumente() override { return ProzessZiel.GetArgumente(); }
  uint32_t SetFehlermodus(uint32_t m) override { return ProzessZiel.SetFehlermodus(m); }
  TDatumsNamen GetDatumsNamen() override { return ProzessZiel.GetDatumsNamen(); }
  void UpperCase(std::u16string& t) override { ProzessZiel.UpperCase(t); }
  std::string EncodeAnsi(std::u16string_view t) override { return ProzessZiel.EncodeAnsi(t); }
  std::u16string DecodeAnsi(std::string_view b) override { return ProzessZiel.DecodeAnsi(b); }
  bool IsAnsiUtf8() override { return ProzessZiel.IsAnsiUtf8(); }
  std::u16string DecodeCodepage(uint32_t cp, std::string_view b) override {
    return ProzessZiel.DecodeCodepage(cp, b);
  }

 protected:
  TProzessSystem& ProzessZiel;
};

class TDateiWeiterleitung : public TDateiSystem {
 public:
  explicit TDateiWeiterleitung(TDateiSystem& ziel) : DateiZiel(ziel) {}
  std::u16string GetFullPath(std::u16string_view p, uint32_t& f) override { return DateiZiel.GetFullPath(p, f); }
  int64_t GetAttribute(std::u16string_view p, bool l, uint32_t* f) override { return DateiZiel.GetAttribute(p, l, f); }
  bool SetAttribute(std::u16string_view p, uint32_t a) override { return DateiZiel.SetAttribute(p, a); }
  bool CanOpen(std::u16string_view p) override { return DateiZiel.CanOpen(p); }
  bool ListEintraegeEinzeln(std::u16string_view s, const std::function<void(const TVerzeichnisEintrag&)>& n,
                            uint32_t& f) override {
    return DateiZiel.ListEintraegeEinzeln(s, n, f);
  }
  bool MoveEintrag(std::u16string_view a, std::u16string_view n, uint32_t* f) override {
    return DateiZiel.MoveEintrag(a, n, f);
  }
  bool CanMoveEintrag(std::u16string_view a, std::u16string_view n) override {
    return DateiZiel.CanMoveEintrag(a, n);
  }
  bool DeleteDatei(std::u16string_view p) override { return DateiZiel.DeleteDatei(p); }
  int64_t GetLaufwerkGroesse(std::u16string_view w) override { return DateiZiel.GetLaufwerkGroesse(w); }
  uint32_t ReadDatei(std::u16string_view p, std::string& i) override { return DateiZiel.ReadDatei(p, i); }
  std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view p, uint32_t& f) override {
    return DateiZiel.OpenLeseDatei(p, f);
  }
  std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view p, uint32_t& f) override {
    return DateiZiel.CreateDatei(p, f);
  }
  std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view p, uint32_t& f) override {
    return DateiZiel.OpenDateiExklusiv(p, f);
  }
  bool IsDateiGehalten(std::u16string_view p) override { return DateiZiel.IsDateiGehalten(p); }
  bool GetIdentitaet(std::u16string_view p, bool l, TDateiIdentitaet& i) override {
    return DateiZiel.GetIdentitaet(p, l, i);
  }
  bool IsAttributeLoeschenVorMove() override { return DateiZiel.IsAttributeLoeschenVorMove(); }
  bool IsNamenGenau() override { return DateiZiel.IsNamenGenau(); }

 protected:
  TDateiSystem& DateiZiel;
};
