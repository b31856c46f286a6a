// The POSIX backend: Linux seen through the Windows view of XoWindowsView,
// with Win32 error codes and attribute flags.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/XoPlatform.h"
#include "platform/XoPlatzhalter.h"
#include "platform/XoUnicode.h"
#include "platform/posix/XoTerminal.h"
#include "platform/posix/XoWindowsView.h"

namespace {

using namespace WindowsView;

// --- Errors -----------------------------------------------------------------

// Does the folder that would hold the native path exist?
bool ElternordnerDa(const std::string& nativ) {
  std::string p = nativ;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t schraeg = p.rfind('/');
  if (schraeg == std::string::npos) return true;
  std::string eltern = schraeg == 0 ? "/" : p.substr(0, schraeg);
  struct stat st;
  return stat(eltern.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Win32 code for errno; nativ tells a missing file (2) from a missing
// folder on its way (3).
uint32_t WinCode(int fehler, const std::string& nativ = {}) {
  switch (fehler) {
    case 0:
      return WinFehler::Ok;
    case ENOENT:
      return nativ.empty() || ElternordnerDa(nativ) ? WinFehler::FileNotFound : WinFehler::PathNotFound;
    case ENOTDIR:
      return WinFehler::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return WinFehler::AccessDenied;
    case ENAMETOOLONG:
      return WinFehler::FilenameExcedRange;
    case ENOSPC:
    case EDQUOT:
      return WinFehler::DiskFull;
    case EEXIST:
      return WinFehler::AlreadyExists;
    case EMFILE:
    case ENFILE:
      return WinFehler::TooManyOpenFiles;
    case EXDEV:
      return WinFehler::NotSameDevice;
    case ENOTEMPTY:
      return WinFehler::DirNotEmpty;
    case ELOOP:
      return WinFehler::CantResolveFilename;
    case EPIPE:
      return WinFehler::NoData;
    case ENOMEM:
      return WinFehler::NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
      return WinFehler::SharingViolation;
    case EBADF:
      return WinFehler::InvalidHandle;
    case EIO:
      return WinFehler::ReadFault;
    default:
      return WinFehler::Unbekannt;
  }
}

void Setze(uint32_t* ziel, uint32_t wert) {
  if (ziel) *ziel = wert;
}

// --- Text ---------------------------------------------------------------------

// Decodes with an ICU converter; false when ICU has no such converter or
// the bytes are not valid in it (with streng).
bool MitIcu(const char* name, std::string_view bytes, bool streng, std::u16string& aus) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* konverter = ucnv_open(name, &status);
  if (U_FAILURE(status)) return false;
  if (streng) ucnv_setToUCallBack(konverter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  aus.assign(bytes.size() * 2 + 1, u'\0');
  int32_t laenge = ucnv_toUChars(konverter, aus.data(), static_cast<int32_t>(aus.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(konverter);
  if (U_FAILURE(status)) return false;
  aus.resize(static_cast<size_t>(laenge));
  return true;
}

// ICU's name for a Windows code page, where it is not "windows-N", "cpN" or
// "ibm-N".
const char* IcuName(uint32_t codepage) {
  switch (codepage) {
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 20127:
      return "US-ASCII";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 20932:
      return "EUC-JP";
    case 51949:
      return "EUC-KR";
    case 54936:
      return "GB18030";
  }
  return nullptr;
}

std::u16string DecodeCp(uint32_t codepage, std::string_view bytes) {
  std::u16string aus;
  if (const char* name = IcuName(codepage); name && MitIcu(name, bytes, false, aus)) return aus;
  if (codepage >= 28591 && codepage <= 28606) {
    if (MitIcu(("ISO-8859-" + std::to_string(codepage - 28590)).c_str(), bytes, false, aus)) return aus;
  }
  const std::string nummer = std::to_string(codepage);
  for (const char* vorsatz : {"windows-", "cp", "ibm-"}) {
    if (MitIcu((vorsatz + nummer).c_str(), bytes, false, aus)) return aus;
  }
  MitIcu("windows-1252", bytes, false, aus);  // unknown code pages: the Western one
  return aus;
}

// --- Files ---------------------------------------------------------------------

// The hold byte of OpenDateiExklusiv as a record lock. An open file
// description's lock (not flock) is what Wine's byte-range locks meet, so
// the native program and the Windows build under Wine see each other.
struct flock SperrBereich(short art) {
  struct flock sperre {};
  sperre.l_type = art;
  sperre.l_whence = SEEK_SET;
  sperre.l_start = static_cast<off_t>(SperrByte);
  sperre.l_len = 1;
  return sperre;
}

bool SperreByte(int fd, int befehl, short art) {
  struct flock sperre = SperrBereich(art);
  return fcntl(fd, befehl, &sperre) == 0;
}

// nativ: the path of a file held with OpenDateiExklusiv, empty for others.
class TPosixSchreibDatei : public TSchreibDatei {
 public:
  explicit TPosixSchreibDatei(int fd, std::string nativ = {}) : FFd(fd), FNativ(std::move(nativ)) {}
  ~TPosixSchreibDatei() override { close(FFd); }

  uint32_t Lies(std::string& inhalt) override {
    if (FNativ.empty()) return WinFehler::NotSupported;
    inhalt.clear();
    char puffer[65536];
    for (off_t pos = 0;;) {
      ssize_t n = pread(FFd, puffer, sizeof puffer, pos);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return WinCode(errno);
      if (n == 0) return 0;
      inhalt.append(puffer, static_cast<size_t>(n));
      pos += n;
    }
  }

  uint32_t Ersetze(std::u16string_view ziel) override;

  // The path goes first; the lock goes with the descriptor, at its close.
  uint32_t Loesche() override {
    if (FNativ.empty()) return WinFehler::NotSupported;
    return unlink(FNativ.c_str()) == 0 ? 0 : WinCode(errno, FNativ);
  }

  uint32_t Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = write(FFd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return WinCode(errno);
      if (n == 0) return WinFehler::DiskFull;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
  }

  uint32_t Truncate(uint64_t laenge) override {
    if (ftruncate(FFd, static_cast<off_t>(laenge)) != 0) return WinCode(errno);
    if (lseek(FFd, 0, SEEK_END) < 0) return WinCode(errno);
    return 0;
  }

 private:
  int FFd;
  std::string FNativ;
};

class TPosixLeseDatei : public TLeseDatei {
 public:
  TPosixLeseDatei(int fd, uint64_t groesse) : FFd(fd), FGroesse(groesse) {}
  ~TPosixLeseDatei() override { close(FFd); }
  uint64_t Groesse() override { return FGroesse; }
  uint32_t Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    bytes.resize(anzahl);
    size_t gelesen = 0;
    while (gelesen < anzahl) {
      ssize_t n = pread(FFd, bytes.data() + gelesen, anzahl - gelesen, static_cast<off_t>(offset + gelesen));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.clear();
        return WinCode(errno);
      }
      if (n == 0) break;
      gelesen += static_cast<size_t>(n);
    }
    bytes.resize(gelesen);
    return 0;
  }

 private:
  int FFd;
  uint64_t FGroesse;
};

bool HatWildcards(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

bool IstVersteckt(std::string_view name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

// Attribute flags from the file status; st of the entry itself, ziel of a
// link's target (nullptr when it has none or it cannot be read).
uint32_t Attribute(std::string_view name, const struct stat& st, const struct stat* ziel) {
  uint32_t a = 0;
  if (S_ISLNK(st.st_mode)) {
    a |= faReparsePoint;
    if (ziel && S_ISDIR(ziel->st_mode)) a |= faDirectory;
  } else {
    if (S_ISDIR(st.st_mode)) a |= faDirectory;
    if (!(st.st_mode & S_IWUSR)) a |= faReadOnly;
  }
  if (IstVersteckt(name)) a |= faHidden;
  return a ? a : faNormal;
}

std::string_view LetzterName(const std::string& nativ) {
  std::string_view p = nativ;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  size_t schraeg = p.rfind('/');
  return schraeg == std::string_view::npos ? p : p.substr(schraeg + 1);
}

// One entry of a listing, with the full status (folder flag, read-only,
// size; a link's target for its folder flag and size).
bool VollerEintrag(int ordnerFd, const char* name, std::u16string_view anzeige, TVerzeichnisEintrag& e) {
  struct stat st, ziel;
  if (fstatat(ordnerFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool zielDa = S_ISLNK(st.st_mode) && fstatat(ordnerFd, name, &ziel, 0) == 0;
  e.Name.assign(anzeige);
  e.Attribute = Attribute(name, st, zielDa ? &ziel : nullptr);
  const struct stat& groesse = zielDa ? ziel : st;
  e.Groesse = S_ISDIR(groesse.st_mode) ? 0 : static_cast<int64_t>(groesse.st_size);
  return true;
}

// --- The converted folder ------------------------------------------------------------

// The folder part of the last full, normal path converted, in both forms: a
// path in it needs only its last name converted.
class TUmgewandelt {
 public:
  bool Nativ(std::u16string_view pfad, std::string& nativ) const {
    if (FOrdner.empty() || !pfad.starts_with(FOrdner)) return false;
    const std::u16string_view name = pfad.substr(FOrdner.size());
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"\\/") != std::u16string_view::npos)
      return false;
    nativ.assign(FNativ);
    return HaengeNameAn(name, nativ);
  }

  // pfad is full and normal, nativ its native form.
  void Merken(std::u16string_view pfad, const std::string& nativ) {
    const size_t a = pfad.rfind(u'\\'), b = nativ.rfind('/');
    if (a == std::u16string_view::npos || b == std::string::npos) return;
    FOrdner.assign(pfad.substr(0, a + 1));
    FNativ.assign(nativ, 0, b + 1);
  }

 private:
  std::u16string FOrdner;  // "Z:\...\"
  std::string FNativ;      // "/.../"
};

// --- The open folder ---------------------------------------------------------------

// The folder of the last file-system call, kept open: the rename step makes
// several calls on names in one folder, and a call relative to the open
// folder does not walk the folder's path once more. Moves go by their paths;
// a move of the open folder, or of one above it, closes it.
class TOrdnerFd {
 public:
  struct TOrt {
    int Fd;
    const char* Name;
  };

  TOrdnerFd() = default;
  TOrdnerFd(const TOrdnerFd&) = delete;
  TOrdnerFd& operator=(const TOrdnerFd&) = delete;
  ~TOrdnerFd() { Schliessen(); }

  // The folder and the name for a call on the native path: the open folder
  // (opened now when it is another) and the last name, or the whole path
  // when it has no folder part or the folder cannot be opened.
  TOrt Ort(const std::string& nativ) {
    const size_t schraeg = nativ.rfind('/');
    if (schraeg == std::string::npos || schraeg == 0 || schraeg + 1 == nativ.size()) return Ganz(nativ);
    const char* name = nativ.c_str() + schraeg + 1;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return Ganz(nativ);
    const std::string_view ordner(nativ.data(), schraeg + 1);
    if (FFd >= 0 && ordner == FOrdner) return {FFd, name};
    Schliessen();
    FOrdner = ordner;
    FFd = open(FOrdner.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return FFd >= 0 ? TOrt{FFd, name} : Ganz(nativ);
  }

  // A move took the native path away, or put something there.
  void Verschoben(std::string_view pfad) {
    while (pfad.size() > 1 && pfad.back() == '/') pfad.remove_suffix(1);
    if (FFd >= 0 && FOrdner.size() > pfad.size() && FOrdner.starts_with(pfad) && FOrdner[pfad.size()] == '/')
      Schliessen();
  }

 private:
  static TOrt Ganz(const std::string& nativ) { return {AT_FDCWD, nativ.c_str()}; }

  void Schliessen() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
  }

  std::string FOrdner;  // with its final "/"
  int FFd = -1;
};

// --- The backend -----------------------------------------------------------------

class TPosixSystem : public TSystem {
 public:
  // A write to a closed pipe is an error of that write, not the process's end.
  TPosixSystem() { std::signal(SIGPIPE, SIG_IGN); }

  TArgumente Argumente;

  // Console ----------------------------------------------------------------------
  bool GetKonsolenInfo(TKonsolenInfo& info) override {
    struct winsize w {};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) return false;
    info = {};
    info.MaxX = static_cast<int16_t>(w.ws_col);
    info.MaxY = static_cast<int16_t>(w.ws_row);
    info.Rechts = static_cast<int16_t>(w.ws_col - 1);
    info.Unten = static_cast<int16_t>(w.ws_row - 1);
    return true;
  }

  bool GetKonsolenModus(TKanal kanal, uint32_t& modus) override {
    if (!isatty(Fd(kanal))) return false;
    modus = Modus(kanal);
    return true;
  }

  bool SetKonsolenModus(TKanal kanal, uint32_t modus) override {
    if (!isatty(Fd(kanal))) return false;
    Modus(kanal) = modus;
    return true;
  }

  uint32_t WriteAusgabe(std::u16string_view text) override {
    std::string bytes = U16ToUtf8(text);
    std::string_view rest = bytes;
    while (!rest.empty()) {
      ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return WinCode(errno);
      rest.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
  }

  int GetEreignisAnzahl() override { return Tastatur.Anzahl(); }

  bool ReadEreignis(TEingabeEreignis& ereignis) override { return Tastatur.Lies(ereignis); }

  void Beep() override {
    if (isatty(STDOUT_FILENO)) (void)!write(STDOUT_FILENO, "\a", 1);
  }

  // Process ------------------------------------------------------------------------
  std::u16string GetProgrammPfad() override {
    char puffer[4096];
    ssize_t n = readlink("/proc/self/exe", puffer, sizeof puffer - 1);
    if (n <= 0) return {};
    return PfadAusNativ(std::string_view(puffer, static_cast<size_t>(n)));
  }

  TArgumente GetArgumente() override { return Argumente; }

  uint32_t SetFehlermodus(uint32_t modus) override {
    uint32_t alt = Fehlermodus;
    Fehlermodus = modus;
    return alt;
  }

  TDatumsNamen GetDatumsNamen() override {
    TDatumsNamen namen;
    locale_t ort = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!ort) ort = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!ort) return namen;
    std::string zeichensatz = nl_langinfo_l(CODESET, ort);
    auto text = [&](nl_item item) {
      std::string_view bytes = nl_langinfo_l(item, ort);
      std::u16string aus;
      if (zeichensatz == "UTF-8" || !MitIcu(zeichensatz.c_str(), bytes, false, aus)) aus = Utf8AlsU16(bytes);
      return aus;
    };
    for (int i = 0; i < 7; ++i) namen.KurzeTage[i] = text(ABDAY_1 + i);
    for (int i = 0; i < 12; ++i) {
      namen.KurzeMonate[i] = text(ABMON_1 + i);
      namen.LangeMonate[i] = text(MON_1 + i);
    }
    freelocale(ort);
    return namen;
  }

  // Text ------------------------------------------------------------------------------
  void UpperCase(std::u16string& text) override {
    for (auto& c : text) {
      UChar32 gross = u_toupper(c);
      if (gross <= 0xFFFF) c = static_cast<char16_t>(gross);
    }
  }

  std::string EncodeAnsi(std::u16string_view text) override { return U16ToUtf8(text); }

  std::u16string DecodeAnsi(std::string_view bytes) override {
    std::u16string aus;
    if (MitIcu("UTF-8", bytes, true, aus)) return aus;
    return DecodeCp(1252, bytes);
  }

  bool IsAnsiUtf8() override { return true; }

  std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) override {
    return DecodeCp(codepage, bytes);
  }

  // File system ------------------------------------------------------------------------
  std::u16string GetFullPath(std::u16string_view pfad, uint32_t& fehler) override {
    fehler = 0;
    return Voll(pfad);
  }

  int64_t GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) override {
    std::string& nativ = FPfad;
    if (!Nativ(pfad, nativ, fehler)) return -1;
    struct stat st, ziel;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Fehlschlag(fehler, nativ);
    const bool istLink = S_ISLNK(st.st_mode);
    bool zielDa = istLink && fstatat(ort.Fd, ort.Name, &ziel, 0) == 0;
    if (istLink && linkFolgen) {
      if (!zielDa) return Fehlschlag(fehler, nativ);
      st = ziel;
    }
    Setze(fehler, 0);
    return Attribute(LetzterName(nativ), st, zielDa ? &ziel : nullptr);
  }

  bool SetAttribute(std::u16string_view pfad, uint32_t attribute) override {
    std::string& nativ = FPfad;
    struct stat st;
    if (!Nativ(pfad, nativ, nullptr)) return false;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, 0) != 0) return false;
    mode_t modus = st.st_mode & 07777;
    mode_t neu = (attribute & faReadOnly) ? modus & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                                          : modus | S_IWUSR;
    return neu == modus || fchmodat(ort.Fd, ort.Name, neu, 0) == 0;
  }

  bool CanOpen(std::u16string_view pfad) override {
    std::string nativ;
    if (!Nativ(pfad, nativ, nullptr)) return false;
    const auto ort = FOrdner.Ort(nativ);
    int fd = openat(ort.Fd, ort.Name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  // The walk lists every folder with "*" and takes only names and the folder
  // flag, so that listing costs no more than readdir: for "*" the flags come
  // from d_type alone (a status call only for links and unknown types), and
  // the size and the read-only flag are not filled in. Every other search
  // (a pattern or one name, as the file size query makes) reads the full
  // status of each entry that it returns.
  bool ListEintraegeEinzeln(std::u16string_view suchpfad, const std::function<void(const TVerzeichnisEintrag&)>& nimm,
                            uint32_t& fehler) override {
    std::u16string voll = Voll(suchpfad);
    size_t schraeg = voll.rfind(u'\\');
    if (schraeg == std::u16string::npos) {
      fehler = WinFehler::PathNotFound;
      return false;
    }
    std::u16string muster = voll.substr(schraeg + 1);
    std::string ordner;
    if (!PfadZuNativ(std::u16string_view(voll).substr(0, schraeg + 1), ordner, fehler)) return false;
    if (muster.empty()) {
      fehler = WinFehler::FileNotFound;
      return false;
    }
    if (!HatWildcards(muster)) return EinEintrag(ordner, muster, nimm, fehler);
    if (muster == u"*.*") muster = u"*";
    return Auflisten(ordner, muster, nimm, fehler);
  }

  bool MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) override {
    std::string &von = FPfad, &nach = FPfad2;
    if (!Nativ(alt, von, fehler) || !Nativ(neu, nach, fehler)) return false;
    // By the paths themselves, never relative to the open folder: should
    // another process move the folder away meanwhile, the move fails, as the
    // log line written ahead names this path.
    if (renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
      return Verschoben(von, nach, fehler);
    if (errno == EINVAL || errno == ENOSYS) {  // file system without RENAME_NOREPLACE
      struct stat st;
      if (lstat(nach.c_str(), &st) == 0) {
        errno = EEXIST;
      } else if (rename(von.c_str(), nach.c_str()) == 0) {
        return Verschoben(von, nach, fehler);
      }
    }
    int e = errno;
    struct stat st;
    bool quelleDa = e == ENOENT && lstat(von.c_str(), &st) == 0;  // then the target's folder is missing
    Setze(fehler, WinCode(e, quelleDa ? nach : von));
    return false;
  }

  // Linux keeps every name that the Windows view can give exactly.
  bool CanMoveEintrag(std::u16string_view, std::u16string_view) override { return true; }

  bool DeleteDatei(std::u16string_view pfad) override {
    std::string nativ;
    return Nativ(pfad, nativ, nullptr) && unlink(nativ.c_str()) == 0;
  }

  int64_t GetLaufwerkGroesse(std::u16string_view wurzel) override {
    std::string nativ;
    uint32_t fehler;
    std::u16string voll = Voll(wurzel.empty() ? std::u16string_view(u"\\") : wurzel);
    struct statvfs sv;
    if (!PfadZuNativ(voll, nativ, fehler) || statvfs(nativ.c_str(), &sv) != 0) return -1;
    return static_cast<int64_t>(sv.f_blocks) * static_cast<int64_t>(sv.f_frsize);
  }

  // A file for reading, its status in st; -1 with fehler set. A folder
  // cannot be read as a file, as on Windows.
  int OeffneZumLesen(std::u16string_view pfad, struct stat& st, uint32_t& fehler) {
    std::string nativ;
    if (!Nativ(pfad, nativ, &fehler)) return -1;
    int fd = open(nativ.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      fehler = WinCode(errno, nativ);
      return -1;
    }
    fehler = fstat(fd, &st) != 0 ? WinCode(errno) : S_ISDIR(st.st_mode) ? WinFehler::AccessDenied : 0;
    if (fehler) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) override {
    struct stat st;
    int fd = OeffneZumLesen(pfad, st, fehler);
    if (fd < 0) return nullptr;
    return std::make_unique<TPosixLeseDatei>(fd, static_cast<uint64_t>(st.st_size));
  }

  uint32_t ReadDatei(std::u16string_view pfad, std::string& inhalt) override {
    inhalt.clear();
    struct stat st;
    uint32_t fehler;
    int fd = OeffneZumLesen(pfad, st, fehler);
    if (fd < 0) return fehler;
    if (st.st_size > 0) inhalt.reserve(static_cast<size_t>(st.st_size));
    char puffer[65536];
    for (;;) {
      ssize_t n = read(fd, puffer, sizeof puffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        uint32_t code = WinCode(errno);
        close(fd);
        inhalt.clear();
        return code;
      }
      if (n == 0) break;
      inhalt.append(puffer, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
  }

  std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view pfad, uint32_t& fehler) override {
    std::string nativ;
    if (!Nativ(pfad, nativ, &fehler)) return nullptr;
    int fd = open(nativ.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      fehler = WinCode(errno, nativ);
      return nullptr;
    }
    fehler = 0;
    return std::make_unique<TPosixSchreibDatei>(fd);
  }

  // A record lock on the open file description (SperrBereich), which a
  // dying process lets go of. Another run may have moved or removed the file
  // between the open and the lock: the lock then holds a file no longer at
  // the path, and the open is made anew.
  std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) override {
    std::string nativ;
    if (!Nativ(pfad, nativ, &fehler)) return nullptr;
    for (int versuch = 0; versuch < 10; ++versuch) {
      int fd = open(nativ.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd < 0) {
        fehler = WinCode(errno, nativ);
        return nullptr;
      }
      if (!SperreByte(fd, F_OFD_SETLK, F_WRLCK)) {
        fehler = errno == EAGAIN || errno == EACCES ? WinFehler::SharingViolation : WinCode(errno);
        close(fd);
        return nullptr;
      }
      struct stat offen, da;
      if (fstat(fd, &offen) == 0 && stat(nativ.c_str(), &da) == 0 && offen.st_dev == da.st_dev &&
          offen.st_ino == da.st_ino && lseek(fd, 0, SEEK_END) >= 0) {
        fehler = 0;
        return std::make_unique<TPosixSchreibDatei>(fd, nativ);
      }
      close(fd);
    }
    fehler = WinFehler::SharingViolation;
    return nullptr;
  }

  bool IsDateiGehalten(std::u16string_view pfad) override {
    std::string nativ;
    if (!Nativ(pfad, nativ, nullptr)) return false;
    int fd = open(nativ.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock sperre = SperrBereich(F_RDLCK);
    bool gehalten = fcntl(fd, F_OFD_GETLK, &sperre) == 0 && sperre.l_type != F_UNLCK;
    close(fd);
    return gehalten;
  }

  bool GetIdentitaet(std::u16string_view pfad, bool linkFolgen, TDateiIdentitaet& identitaet) override {
    std::string nativ;
    if (!Nativ(pfad, nativ, nullptr)) return false;
    struct stat st;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, linkFolgen ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
    identitaet.Volume = static_cast<uint64_t>(st.st_dev);
    identitaet.Nummer = static_cast<uint64_t>(st.st_ino);
    identitaet.Pfad = Voll(pfad);
    if (linkFolgen) {
      if (char* echt = realpath(nativ.c_str(), nullptr)) {
        identitaet.Pfad = PfadAusNativ(echt);
        free(echt);
      }
    }
    return true;
  }

  bool IsAttributeLoeschenVorMove() override { return false; }
  bool IsNamenGenau() override { return true; }

 private:
  friend class TPosixSchreibDatei;

  static int Fd(TKanal kanal) { return kanal == TKanal::Eingabe ? STDIN_FILENO : STDOUT_FILENO; }
  uint32_t& Modus(TKanal kanal) { return kanal == TKanal::Eingabe ? EingabeModus : AusgabeModus; }

  static std::u16string AktuellerOrdner() {
    std::string puffer(4096, '\0');
    while (!getcwd(puffer.data(), puffer.size())) {
      if (errno != ERANGE) return u"Z:\\";
      puffer.resize(puffer.size() * 2);
    }
    return PfadAusNativ(puffer.c_str());
  }

  // The current folder is asked only when the path needs it.
  static std::u16string Voll(std::u16string_view pfad) {
    return VollerPfad(pfad, IstRelativ(pfad) ? AktuellerOrdner() : std::u16string());
  }

  // The native path of a Windows path, expanded first as Windows does.
  bool Nativ(std::u16string_view pfad, std::string& nativ, uint32_t* fehler) {
    uint32_t code = 0;
    if (pfad.empty()) {
      Setze(fehler, WinFehler::PathNotFound);
      return false;
    }
    if (FUmgewandelt.Nativ(pfad, nativ)) return true;
    // The program passes full paths: these need no expansion.
    const bool normal = IstVollUndNormal(pfad);
    bool ok = normal ? PfadZuNativ(pfad, nativ, code) : PfadZuNativ(Voll(pfad), nativ, code);
    if (ok && normal) FUmgewandelt.Merken(pfad, nativ);
    if (ok) return true;
    Setze(fehler, code);
    return false;
  }

  bool Verschoben(const std::string& von, const std::string& nach, uint32_t* fehler) {
    FOrdner.Verschoben(von);
    FOrdner.Verschoben(nach);
    Setze(fehler, 0);
    return true;
  }

  // The error code is worked out only for a caller that wants it: telling a
  // missing file from a missing folder costs a status call of its own.
  static int64_t Fehlschlag(uint32_t* fehler, const std::string& nativ) {
    if (fehler) *fehler = WinCode(errno, nativ);
    return -1;
  }

  static bool EinEintrag(const std::string& ordner, const std::u16string& name,
                         const std::function<void(const TVerzeichnisEintrag&)>& nimm, uint32_t& fehler) {
    std::string nativName;
    if (!NameZuNativ(name, nativName)) {
      fehler = WinFehler::InvalidName;
      return false;
    }
    TVerzeichnisEintrag e;
    if (!VollerEintrag(AT_FDCWD, (ordner + nativName).c_str(), name, e)) {
      fehler = WinCode(errno, ordner + nativName);
      return false;
    }
    e.Name = NameAusNativ(LetzterName(ordner + nativName));
    nimm(e);
    fehler = 0;
    return true;
  }

  static bool Auflisten(const std::string& ordner, const std::u16string& muster,
                        const std::function<void(const TVerzeichnisEintrag&)>& nimm, uint32_t& fehler) {
    DIR* d = opendir(ordner.c_str());
    if (!d) {
      fehler = errno == ENOENT ? WinFehler::PathNotFound : WinCode(errno, ordner);
      return false;
    }
    const bool alle = muster == u"*";
    int fd = dirfd(d);
    bool eins = false;
    TVerzeichnisEintrag e;  // one for all: its name keeps its memory
    std::u16string name;
    errno = 0;
    while (struct dirent* de = readdir(d)) {
      NameAusNativ(de->d_name, name);
      if (!alle && !PasstPlatzhalter(name, muster)) continue;
      if (alle && de->d_type != DT_UNKNOWN && de->d_type != DT_LNK) {
        e.Name.swap(name);
        uint32_t a = (de->d_type == DT_DIR ? faDirectory : 0) | (IstVersteckt(de->d_name) ? faHidden : 0);
        e.Attribute = a ? a : faNormal;
        e.Groesse = 0;
      } else if (!VollerEintrag(fd, de->d_name, name, e)) {
        continue;  // vanished since readdir
      }
      eins = true;
      nimm(e);
    }
    closedir(d);
    fehler = eins ? 0 : WinFehler::FileNotFound;  // as FindFirstFileW fails
    return eins;
  }

  TUmgewandelt FUmgewandelt;
  TOrdnerFd FOrdner;
  // Native paths of the calls made most often, kept to save an allocation each.
  std::string FPfad, FPfad2;
  TTerminal Tastatur{STDIN_FILENO};
  uint32_t Fehlermodus = 0;
  uint32_t EingabeModus = 0x0007;  // processed, line and echo input, as a new console has
  uint32_t AusgabeModus = 0x0003;  // processed output, wrap at end of line
};

TPosixSystem& Posix() {
  static TPosixSystem system;
  return system;
}

uint32_t TPosixSchreibDatei::Ersetze(std::u16string_view ziel) {
  if (FNativ.empty()) return WinFehler::NotSupported;
  std::string nach;
  uint32_t fehler = 0;
  if (!PfadZuNativ(TPosixSystem::Voll(ziel), nach, fehler)) return fehler;
  // Only a file is replaced, never a device or a pipe; the new log keeps the
  // mode and, where allowed, the owner of the previous one.
  struct stat alt;
  if (lstat(nach.c_str(), &alt) == 0) {
    if (!S_ISREG(alt.st_mode)) return WinFehler::AccessDenied;
    (void)!fchown(FFd, alt.st_uid, alt.st_gid);
    (void)!fchmod(FFd, alt.st_mode & 07777);
  }
  if (rename(FNativ.c_str(), nach.c_str()) != 0) return WinCode(errno, nach);
  FNativ = std::move(nach);
  return 0;
}

}  // namespace

TSystem& PlatformSystem() { return Posix(); }

void InitPlatform(int argc, char** argv) {
  auto& argumente = Posix().Argumente;
  argumente = {};
  for (int i = 1; i < argc; ++i) argumente.Liste.push_back(Utf8AlsU16(argv[i]));
  TTerminal::SetzeTastenModus();
}
