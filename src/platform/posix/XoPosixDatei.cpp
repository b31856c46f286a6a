// The file system of the POSIX backend: Linux seen through the Windows view
// of XoWindowsView, with Win32 error codes and attribute flags.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/XoPlatform.h"
#include "platform/XoPlatzhalter.h"
#include "platform/XoUnicode.h"
#include "platform/posix/XoKartenSchreiber.h"
#include "platform/posix/XoPosixAufrufe.h"
#include "platform/posix/XoPosixFehler.h"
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

// The Win32 code for errno at the native path: a missing file (2) or a
// missing folder on its way (3).
uint32_t WinCodePfad(int fehler, const std::string& nativ) {
  if (fehler == ENOENT && !ElternordnerDa(nativ)) return WinFehler::PathNotFound;
  return WinCode(fehler);
}

// --- The current folder --------------------------------------------------------

std::u16string AktuellerOrdner() {
  std::string puffer(4096, '\0');
  while (!getcwd(puffer.data(), puffer.size())) {
    if (errno != ERANGE) return u"Z:\\";
    puffer.resize(puffer.size() * 2);
  }
  return PfadAusNativ(puffer.c_str());
}

// The current folder is asked only when the path needs it.
std::u16string Voll(std::u16string_view pfad) {
  return VollerPfad(pfad, IsRelativ(pfad) ? AktuellerOrdner() : std::u16string());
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
  return PosixAufrufe.Sperre(fd, befehl, &sperre) == 0;
}

class TPosixLeseDatei : public TLeseDatei {
 public:
  TPosixLeseDatei(int fd, uint64_t groesse) : FFd(fd), FGroesse(groesse) {}
  ~TPosixLeseDatei() override { close(FFd); }
  uint64_t Groesse() override { return FGroesse; }
  TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    bytes.resize(anzahl);
    size_t gelesen = 0;
    while (gelesen < anzahl) {
      ssize_t n = pread(FFd, bytes.data() + gelesen, anzahl - gelesen, static_cast<off_t>(offset + gelesen));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        bytes.clear();
        return Fehlschlag(WinCode(errno));
      }
      if (n == 0) break;
      gelesen += static_cast<size_t>(n);
    }
    bytes.resize(gelesen);
    return {};
  }

 private:
  int FFd;
  uint64_t FGroesse;
};

// Is the entry at the native path (not followed) the open file fd?
bool IsDieselbe(int fd, const std::string& nativ) {
  struct stat offen, da;
  return fstat(fd, &offen) == 0 && lstat(nativ.c_str(), &da) == 0 && offen.st_dev == da.st_dev &&
         offen.st_ino == da.st_ino;
}

// A file held with OpenDateiExklusiv; nativ is its path. Its moves and its
// removal go by the path, and only while the path still names this file:
// in a folder that others may write, somebody may have put another there.
// Its writes go through a mapping of it (XoKartenSchreiber) where the file
// system allows, else by write(2); a reader of it sees the logical length.
class TPosixHalteDatei : public THalteDatei {
 public:
  TPosixHalteDatei(int fd, std::string nativ) : FFd(fd), FNativ(std::move(nativ)), FKarte(fd) {}
  // Without Schliesse too (on the way of an exception) the file keeps no
  // reserved zeros.
  ~TPosixHalteDatei() override {
    if (FFd < 0) return;
    (void)FKarte.Beende();
    close(FFd);
  }

  TErgebnis Write(std::string_view bytes) override {
    if (std::optional<TErgebnis> e = FKarte.Schreibe(bytes)) return *e;
    return SchreibeDirekt(bytes);
  }

  // By write(2) alone: the content a new file is made with.
  TErgebnis SchreibeDirekt(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = PosixAufrufe.Write(FFd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fehlschlag(WinCode(errno));
      if (n == 0) return Fehlschlag(WinFehler::DiskFull);
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
  }

  TErgebnis Truncate(uint64_t laenge) override {
    if (std::optional<TErgebnis> e = FKarte.Kuerze(laenge)) return *e;
    if (ftruncate(FFd, static_cast<off_t>(laenge)) != 0) return Fehlschlag(WinCode(errno));
    if (lseek(FFd, 0, SEEK_END) < 0) return Fehlschlag(WinCode(errno));
    return {};
  }

  TOder<std::string> Lies(uint64_t hoechstens) override {
    std::string inhalt;
    char puffer[65536];
    const uint64_t ende = FKarte.Laenge().value_or(UINT64_MAX);
    for (off_t pos = 0;;) {
      const size_t rest = static_cast<size_t>(std::min<uint64_t>(sizeof puffer, ende - static_cast<uint64_t>(pos)));
      ssize_t n = rest == 0 ? 0 : pread(FFd, puffer, rest, pos);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fehlschlag(WinCode(errno));
      if (n == 0) return inhalt;
      if (inhalt.size() + static_cast<size_t>(n) > hoechstens) return Fehlschlag(WinFehler::FileTooLarge);
      inhalt.append(puffer, static_cast<size_t>(n));
      pos += n;
    }
  }

  TOder<std::unique_ptr<TLeseDatei>> Leser() override {
    int fd = fcntl(FFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Fehlschlag(WinCode(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
      const int e = errno;
      close(fd);
      return Fehlschlag(WinCode(e));
    }
    const uint64_t groesse = std::min(static_cast<uint64_t>(st.st_size), FKarte.Laenge().value_or(UINT64_MAX));
    return std::unique_ptr<TLeseDatei>(std::make_unique<TPosixLeseDatei>(fd, groesse));
  }

  TErgebnis Ersetze(std::u16string_view ziel) override {
    std::string nach;
    uint32_t fehler = 0;
    if (!PfadZuNativ(Voll(ziel), nach, fehler)) return Fehlschlag(fehler);
    // Only a file is replaced, never a device or a pipe. The new log is the
    // runner's: it takes the previous one's mode only when that one is the
    // runner's too, and never another owner.
    struct stat alt;
    if (lstat(nach.c_str(), &alt) == 0) {
      if (!S_ISREG(alt.st_mode)) return Fehlschlag(WinFehler::AccessDenied);
      if (alt.st_uid == geteuid()) (void)!fchmod(FFd, alt.st_mode & 07777);
    }
    if (!IsDieselbe(FFd, FNativ)) return Fehlschlag(WinFehler::AccessDenied);
    if (PosixAufrufe.Rename(FNativ.c_str(), nach.c_str()) != 0) return Fehlschlag(WinCodePfad(errno, nach));
    FNativ = std::move(nach);
    return {};
  }

  // The path goes first; the lock goes with the descriptor, at its close.
  TErgebnis Loesche() override {
    if (!IsDieselbe(FFd, FNativ)) return Fehlschlag(WinFehler::AccessDenied);
    if (unlink(FNativ.c_str()) != 0) return Fehlschlag(WinCodePfad(errno, FNativ));
    return {};
  }

  // A quota or a full disk may show only now. The reserved zeros go first.
  TErgebnis Schliesse() override {
    if (FFd < 0) return Fehlschlag(WinFehler::InvalidHandle);
    int e = FKarte.Beende();
    if (fdatasync(FFd) != 0 && !e) e = errno;
    if (close(FFd) != 0 && !e && errno != EINTR) e = errno;
    FFd = -1;
    if (e) return Fehlschlag(WinCode(e));
    return {};
  }

 private:
  int FFd;
  std::string FNativ;
  TKartenSchreiber FKarte;
};

// --- Entries ---------------------------------------------------------------------

bool IsVersteckt(std::string_view name) { return name.size() > 1 && name[0] == '.' && name != ".."; }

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
  if (IsVersteckt(name)) a |= faHidden;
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

TErgebnis EinEintrag(const std::string& ordner, const std::u16string& name, const TDateiSystem::TNimm& nimm) {
  std::string nativ = ordner;
  if (!HaengeNameAn(name, nativ)) return Fehlschlag(WinFehler::InvalidName);
  TVerzeichnisEintrag e;
  if (!VollerEintrag(AT_FDCWD, nativ.c_str(), name, e)) return Fehlschlag(WinCodePfad(errno, nativ));
  e.Name = NameAusNativ(LetzterName(nativ));
  nimm(e);
  return {};
}

// The walk lists every folder with "*" and takes only names and the folder
// flag, so that listing costs no more than readdir: for "*" the flags come
// from d_type alone (a status call only for links and unknown types), and
// the size and the read-only flag are not filled in. Every other pattern
// reads the full status of each entry that it returns.
TErgebnis Auflisten(const std::string& ordner, const std::u16string& muster, const TDateiSystem::TNimm& nimm) {
  DIR* d = opendir(ordner.c_str());
  if (!d) return Fehlschlag(errno == ENOENT ? WinFehler::PathNotFound : WinCodePfad(errno, ordner));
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
      uint32_t a = (de->d_type == DT_DIR ? faDirectory : 0) | (IsVersteckt(de->d_name) ? faHidden : 0);
      e.Attribute = a ? a : faNormal;
      e.Groesse = 0;
    } else if (!VollerEintrag(fd, de->d_name, name, e)) {
      continue;  // vanished since readdir
    }
    eins = true;
    nimm(e);
  }
  closedir(d);
  if (!eins) return Fehlschlag(WinFehler::FileNotFound);  // as FindFirstFileW fails
  return {};
}

// --- The converted folder ------------------------------------------------------------

// The folder part of the last full, normal path converted, in both forms: a
// path in it needs only its last name converted.
class TUmgewandelt {
 public:
  bool Nativ(std::u16string_view pfad, std::string& nativ) const {
    if (FOrdner.empty() || !BeginntMitEinheiten(pfad, FOrdner)) return false;
    const std::u16string_view name = pfad.substr(FOrdner.size());
    if (name.empty() || name == u"." || name == u".." || FindeEinesVon(name, u'\\', u'/') != std::u16string_view::npos)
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

// The code of errno after a call at ort on the native path. A name missing
// in the open folder is a missing file: that folder is there, and no
// status call need ask for it (a failed query of a free name is the rename
// step's daily bread). A call by the whole path asks.
TFehlschlag FehlschlagBei(const TOrdnerFd::TOrt& ort, const std::string& nativ) {
  if (errno == ENOENT && ort.Fd != AT_FDCWD) return Fehlschlag(WinFehler::FileNotFound);
  return Fehlschlag(WinCodePfad(errno, nativ));
}

// --- The backend -----------------------------------------------------------------

class TPosixDatei : public TDateiSystem {
 public:
  TOder<std::u16string> GetFullPath(std::u16string_view pfad) override { return Voll(pfad); }

  TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) override {
    std::string& nativ = FPfad;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    struct stat st, ziel;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, AT_SYMLINK_NOFOLLOW) != 0) return FehlschlagBei(ort, nativ);
    const bool isLink = S_ISLNK(st.st_mode);
    const bool zielDa = isLink && fstatat(ort.Fd, ort.Name, &ziel, 0) == 0;
    if (isLink && linkFolgen) {
      if (!zielDa) return FehlschlagBei(ort, nativ);
      st = ziel;
    }
    return Attribute(LetzterName(nativ), st, zielDa ? &ziel : nullptr);
  }

  TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) override {
    std::string& nativ = FPfad;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    struct stat st;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, 0) != 0) return FehlschlagBei(ort, nativ);
    const mode_t modus = st.st_mode & 07777;
    const mode_t neu = (attribute & faReadOnly) ? modus & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                                                : modus | S_IWUSR;
    if (neu != modus && fchmodat(ort.Fd, ort.Name, neu, 0) != 0) return FehlschlagBei(ort, nativ);
    return {};
  }

  bool CanOpen(std::u16string_view pfad) override {
    std::string nativ;
    if (Nativ(pfad, nativ)) return false;
    const auto ort = FOrdner.Ort(nativ);
    int fd = openat(ort.Fd, ort.Name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    close(fd);
    return true;
  }

  TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) override {
    std::u16string voll = Voll(suchpfad);
    size_t schraeg = voll.rfind(u'\\');
    if (schraeg == std::u16string::npos) return Fehlschlag(WinFehler::PathNotFound);
    std::u16string muster = voll.substr(schraeg + 1);
    std::string ordner;
    uint32_t fehler = 0;
    if (!PfadZuNativ(std::u16string_view(voll).substr(0, schraeg + 1), ordner, fehler)) return Fehlschlag(fehler);
    if (muster.empty()) return Fehlschlag(WinFehler::FileNotFound);
    if (!HatPlatzhalter(muster)) return EinEintrag(ordner, muster, nimm);
    if (muster == u"*.*") muster = u"*";
    return Auflisten(ordner, muster, nimm);
  }

  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override {
    std::string &von = FPfad, &nach = FPfad2;
    if (uint32_t code = Nativ(alt, von)) return Fehlschlag(code);
    if (uint32_t code = Nativ(neu, nach)) return Fehlschlag(code);
    // By the paths themselves, never relative to the open folder: should
    // another process move the folder away meanwhile, the move fails, as the
    // log line written ahead names this path.
    if (PosixAufrufe.Renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0)
      return Verschoben(von, nach);
    if (errno == EINVAL || errno == ENOSYS) {  // file system without RENAME_NOREPLACE
      struct stat st;
      if (lstat(nach.c_str(), &st) == 0) {
        errno = EEXIST;
      } else if (PosixAufrufe.Rename(von.c_str(), nach.c_str()) == 0) {
        return Verschoben(von, nach);
      }
    }
    const int e = errno;
    struct stat st;
    const bool quelleDa = e == ENOENT && lstat(von.c_str(), &st) == 0;  // then the target's folder is missing
    return Fehlschlag(WinCodePfad(e, quelleDa ? nach : von));
  }

  // Linux keeps every name that the Windows view can give exactly.
  bool CanMoveEintrag(std::u16string_view, std::u16string_view) override { return true; }

  TErgebnis DeleteDatei(std::u16string_view pfad) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    if (unlink(nativ.c_str()) != 0) return Fehlschlag(WinCodePfad(errno, nativ));
    return {};
  }

  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) override {
    std::string nativ;
    uint32_t fehler = 0;
    std::u16string voll = Voll(wurzel.empty() ? std::u16string_view(u"\\") : wurzel);
    if (!PfadZuNativ(voll, nativ, fehler)) return Fehlschlag(fehler);
    struct statvfs sv;
    if (statvfs(nativ.c_str(), &sv) != 0) return Fehlschlag(WinCodePfad(errno, nativ));
    return static_cast<int64_t>(sv.f_blocks) * static_cast<int64_t>(sv.f_frsize);
  }

  // A folder cannot be read as a file, as on Windows.
  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    // Without waiting for a writer: a pipe or a device is no file to read.
    int fd = PosixAufrufe.Open(nativ.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (fd < 0) return Fehlschlag(WinCodePfad(errno, nativ));
    struct stat st;
    const uint32_t fehler = fstat(fd, &st) != 0 ? WinCode(errno) : !S_ISREG(st.st_mode) ? WinFehler::AccessDenied : 0;
    if (fehler) {
      close(fd);
      return Fehlschlag(fehler);
    }
    return std::make_unique<TPosixLeseDatei>(fd, static_cast<uint64_t>(st.st_size));
  }

  // A record lock on the open file description (SperrBereich), which a
  // dying process lets go of. Another run may have moved or removed the file
  // between the open and the lock: the lock then holds a file no longer at
  // the path, and the open is made anew. The entry is looked at before the
  // open, so that no device or pipe is ever opened, and the open file once
  // more. A file the runner may only read (a log made read-only) is held
  // with a shared lock, which every other holder and IsDateiGehalten see.
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    for (int versuch = 0; versuch < 10; ++versuch) {
      struct stat st;
      if (lstat(nativ.c_str(), &st) != 0) return Fehlschlag(WinCodePfad(errno, nativ));
      if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return Fehlschlag(WinFehler::AccessDenied);
      const int flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
      short art = F_WRLCK;
      int fd = PosixAufrufe.Open(nativ.c_str(), O_RDWR | flags, 0);
      if (fd < 0 && errno == EACCES) {
        art = F_RDLCK;
        fd = PosixAufrufe.Open(nativ.c_str(), O_RDONLY | flags, 0);
      }
      if (fd < 0) return Fehlschlag(errno == ELOOP ? WinFehler::AccessDenied : WinCodePfad(errno, nativ));
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return Fehlschlag(WinFehler::AccessDenied);
      }
      if (!SperreByte(fd, F_OFD_SETLK, art)) {
        const int e = errno;
        close(fd);
        return Fehlschlag(e == EAGAIN || e == EACCES ? WinFehler::SharingViolation : WinCode(e));
      }
      const int nb = fcntl(fd, F_GETFL);
      if (nb >= 0 && IsDieselbe(fd, nativ) && fcntl(fd, F_SETFL, nb & ~O_NONBLOCK) == 0 && lseek(fd, 0, SEEK_END) >= 0)
        return std::make_unique<TPosixHalteDatei>(fd, std::move(nativ));
      close(fd);
    }
    return Fehlschlag(WinFehler::SharingViolation);
  }

  // An unnamed file in the folder, written and held, then linked to the
  // path, which fails when anything is there; where the file system offers
  // no unnamed files, an exclusive create that follows no link.
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad, std::string_view inhalt) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    const size_t schraeg = nativ.rfind('/');
    const std::string ordner = schraeg == std::string::npos ? "." : schraeg == 0 ? "/" : nativ.substr(0, schraeg);
    int fd = PosixAufrufe.Open(ordner.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      auto datei = std::make_unique<TPosixHalteDatei>(fd, nativ);
      if (!SperreByte(fd, F_OFD_SETLK, F_WRLCK)) return Fehlschlag(WinCode(errno));
      if (TErgebnis e = datei->SchreibeDirekt(inhalt); !e) return Fehlschlag(e.Fehler());
      const std::string selbst = "/proc/self/fd/" + std::to_string(fd);
      if (linkat(AT_FDCWD, selbst.c_str(), AT_FDCWD, nativ.c_str(), AT_SYMLINK_FOLLOW) == 0) return datei;
      if (errno == EEXIST) return Fehlschlag(WinFehler::FileExists);
      if (errno != ENOENT || !ElternordnerDa(nativ)) return Fehlschlag(WinCodePfad(errno, nativ));
      // No /proc: the exclusive create below.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Fehlschlag(errno == ENOENT || errno == ENOTDIR ? WinFehler::PathNotFound : WinCode(errno));
    }
    fd = PosixAufrufe.Open(nativ.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return Fehlschlag(errno == EEXIST ? WinFehler::FileExists : WinCodePfad(errno, nativ));
    auto datei = std::make_unique<TPosixHalteDatei>(fd, nativ);
    TErgebnis e = SperreByte(fd, F_OFD_SETLK, F_WRLCK) ? datei->SchreibeDirekt(inhalt) : Fehlschlag(WinCode(errno));
    if (!e) {
      (void)datei->Loesche();
      return Fehlschlag(e.Fehler());
    }
    return datei;
  }

  // Only a plain file is asked, never opened through a link.
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    struct stat st;
    if (lstat(nativ.c_str(), &st) != 0) return Fehlschlag(WinCodePfad(errno, nativ));
    if (!S_ISREG(st.st_mode)) return Fehlschlag(WinFehler::AccessDenied);
    int fd = PosixAufrufe.Open(nativ.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0) return Fehlschlag(WinCodePfad(errno, nativ));
    // A write lock is what any hold stands in the way of, a shared one too.
    struct flock sperre = SperrBereich(F_WRLCK);
    const bool gefragt = PosixAufrufe.Sperre(fd, F_OFD_GETLK, &sperre) == 0;
    const int e = errno;
    close(fd);
    if (!gefragt) return Fehlschlag(WinCode(e));
    return sperre.l_type != F_UNLCK;
  }

  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    struct stat st;
    const auto ort = FOrdner.Ort(nativ);
    if (fstatat(ort.Fd, ort.Name, &st, linkFolgen ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return FehlschlagBei(ort, nativ);
    TDateiIdentitaet identitaet;
    identitaet.Volume = static_cast<uint64_t>(st.st_dev);
    identitaet.Nummer = static_cast<uint64_t>(st.st_ino);
    identitaet.Pfad = Voll(pfad);
    identitaet.IsLink = S_ISLNK(st.st_mode);
    identitaet.IsVertraut = st.st_uid == geteuid() || st.st_uid == 0;
    if (linkFolgen) {
      if (char* echt = realpath(nativ.c_str(), nullptr)) {
        identitaet.Pfad = PfadAusNativ(echt);
        free(echt);
      }
    }
    return identitaet;
  }

  bool IsAttributeLoeschenVorMove() override { return false; }
  bool IsNamenGenau() override { return true; }
  // The move never replaces (RENAME_NOREPLACE, or the test before a plain
  // rename where the file system lacks it).
  bool IsMoveAntwortWahr() override { return true; }

  // mkdir with mode 0700 from the top down; a folder that is there stays as
  // it is, its rights included.
  TErgebnis ErstelleEigenenOrdner(std::u16string_view pfad) override {
    std::string nativ;
    if (uint32_t code = Nativ(pfad, nativ)) return Fehlschlag(code);
    for (size_t p = nativ.find('/', 1);; p = nativ.find('/', p + 1)) {
      std::string teil = nativ.substr(0, p);
      if (mkdir(teil.c_str(), 0700) != 0 && errno != EEXIST) return Fehlschlag(WinCode(errno));
      if (p == std::string::npos) break;
    }
    struct stat st;
    if (stat(nativ.c_str(), &st) != 0) return Fehlschlag(WinCode(errno));
    if (!S_ISDIR(st.st_mode)) return Fehlschlag(WinFehler::DirectoryName);
    return {};
  }

 private:
  // The native path of a Windows path, expanded first as Windows does; 0 or
  // the error code.
  uint32_t Nativ(std::u16string_view pfad, std::string& nativ) {
    if (pfad.empty()) return WinFehler::PathNotFound;
    if (FUmgewandelt.Nativ(pfad, nativ)) return 0;
    // The program passes full paths: these need no expansion.
    const bool normal = IsVollUndNormal(pfad);
    uint32_t code = 0;
    const bool ok = normal ? PfadZuNativ(pfad, nativ, code) : PfadZuNativ(Voll(pfad), nativ, code);
    if (!ok) return code ? code : WinFehler::Unbekannt;
    if (normal) FUmgewandelt.Merken(pfad, nativ);
    return 0;
  }

  TErgebnis Verschoben(const std::string& von, const std::string& nach) {
    FOrdner.Verschoben(von);
    FOrdner.Verschoben(nach);
    return {};
  }

  TUmgewandelt FUmgewandelt;
  TOrdnerFd FOrdner;
  // Native paths of the calls made most often, kept to save an allocation each.
  std::string FPfad, FPfad2;
};

}  // namespace

TDateiSystem& PlatformDatei() {
  static TPosixDatei system;
  return system;
}
