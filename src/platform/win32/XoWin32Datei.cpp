// The file system of the Windows backend: every operation is the Win32 call
// that it is named after, with the system's own error codes passed through.
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/XoPlatform.h"
#include "platform/XoPlatzhalter.h"
#include "platform/XoUnicode.h"
#include "platform/win32/XoWin32Hilfen.h"

namespace {

// Wine is known by the function that its ntdll exports and Windows' lacks.
bool IsWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with the digits 1-3 raised),
// CONIN$ and CONOUT$, in any letter case and with any extension: Win32
// takes such a name in a plain path for a device, not for a file.
bool IsGeraetename(std::u16string_view name) {
  std::u16string basis(name.substr(0, name.find(u'.')));
  while (!basis.empty() && basis.back() == u' ') basis.pop_back();
  for (auto& c : basis) c = UpCaseAscii(c);
  if (basis == u"CON" || basis == u"PRN" || basis == u"AUX" || basis == u"NUL" || basis == u"CONIN$" ||
      basis == u"CONOUT$")
    return true;
  if (basis.size() != 4 || (basis.substr(0, 3) != u"COM" && basis.substr(0, 3) != u"LPT")) return false;
  char16_t ziffer = basis[3];
  return (ziffer >= u'0' && ziffer <= u'9') || ziffer == u'\u00b9' || ziffer == u'\u00b2' || ziffer == u'\u00b3';
}

// Win32 drops a "." or " " at the end of a name in a plain path.
bool EndetMitPunktOderLeer(std::u16string_view name) {
  return !name.empty() && (name.back() == u'.' || name.back() == u' ');
}

// The length of the root of a full path, "X:\" or "\\server\share\"; 0 for
// every other path (relative, with "/", "\\?\" or "\\.\").
size_t VollerWurzel(std::u16string_view pfad) {
  if (pfad.find(u'/') != std::u16string_view::npos) return 0;
  if (pfad.size() >= 3 && pfad[1] == u':' && pfad[2] == u'\\' && UpCaseAscii(pfad[0]) >= u'A' &&
      UpCaseAscii(pfad[0]) <= u'Z')
    return 3;
  if (pfad.size() < 3 || pfad.substr(0, 2) != u"\\\\" || pfad[2] == u'?' || pfad[2] == u'.') return 0;
  size_t server = pfad.find(u'\\', 2);
  size_t share = server == std::u16string_view::npos ? server : pfad.find(u'\\', server + 1);
  return share == std::u16string_view::npos ? 0 : share + 1;
}

// A full path of this length or more is beyond the plain form's reach (a
// folder's path must leave room for a name of 8.3 characters in MAX_PATH).
constexpr size_t LangeGrenze = 248;

// Does a full path name an entry that only its "\\?\" form reaches: a name
// in it ends in "." or " ", or its last name is a device name, or it is
// too long for the plain form? Such a path must hold no "." or ".." and no
// empty name, since that form takes every name literally.
bool BrauchtLangform(std::u16string_view pfad) {
  size_t wurzel = VollerWurzel(pfad);
  if (wurzel == 0) return false;
  bool noetig = false;
  std::u16string_view rest = pfad.substr(wurzel);
  while (!rest.empty()) {
    size_t ende = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, ende);
    bool letzter = ende == std::u16string_view::npos || ende + 1 == rest.size();
    if (name.empty() || name == u"." || name == u"..") return false;
    if (!HatPlatzhalter(name) && (EndetMitPunktOderLeer(name) || (letzter && IsGeraetename(name)))) noetig = true;
    rest = letzter ? std::u16string_view() : rest.substr(ende + 1);
  }
  return noetig || pfad.size() >= LangeGrenze;
}

std::u16string LangForm(std::u16string_view pfad) {
  if (pfad[1] == u':') return u"\\\\?\\" + std::u16string(pfad);
  return u"\\\\?\\UNC" + std::u16string(pfad.substr(1));
}

// A path as the C string the API takes. A full path that a plain path would
// not reach exactly goes in its "\\?\" form, so that every call acts on the
// entry that the path names, never on another. A path holding U+0000 is
// refused: the API would silently cut it there and act on another entry.
TOder<std::u16string> CPfad(std::u16string_view pfad) {
  if (pfad.find(u'\0') != std::u16string_view::npos) return Fehlschlag(ERROR_INVALID_NAME);
  return BrauchtLangform(pfad) ? LangForm(pfad) : std::u16string(pfad);
}

// Closes a kernel handle when it goes away.
class THandle {
 public:
  explicit THandle(HANDLE h) : FH(h) {}
  ~THandle() {
    if (Gueltig()) CloseHandle(FH);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  bool Gueltig() const { return FH != INVALID_HANDLE_VALUE && FH != nullptr; }
  HANDLE Get() const { return FH; }
  // Closes it now; 0 or the error code.
  DWORD Schliesse() {
    if (!Gueltig()) return ERROR_INVALID_HANDLE;
    DWORD fehler = CloseHandle(FH) ? 0 : GetLastError();
    FH = INVALID_HANDLE_VALUE;
    return fehler;
  }

 private:
  HANDLE FH;
};

// The full path of what a handle stands for, links resolved; empty on failure.
std::u16string EndgueltigerPfad(HANDLE h) {
  std::u16string pfad(MAX_PATH, u'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h, W(pfad), DWORD(pfad.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < pfad.size()) {
      pfad.resize(n);
      return pfad;
    }
    pfad.resize(n);
  }
}

// Any entry, a folder too, shared with everyone; a link is followed.
HANDLE OeffneEintrag(const std::u16string& pfad, DWORD zugriff) {
  return Win32Aufrufe.CreateFileW(W(pfad), zugriff, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The final path of what a path opens, links resolved; empty when it
// cannot be opened.
std::u16string EndgueltigerPfad(const std::u16string& pfad) {
  THandle h(OeffneEintrag(pfad, FILE_READ_ATTRIBUTES));
  return h.Gueltig() ? EndgueltigerPfad(h.Get()) : std::u16string();
}

// Equal but for letter case, as the system compares names.
bool IsGleich(const std::u16string& a, const std::u16string& b) {
  return CompareStringOrdinal(W(a), int(a.size()), W(b), int(b.size()), TRUE) == CSTR_EQUAL;
}

// Under Wine a path reaches the entry itself when the final path of what
// it opens is the final path of its folder followed by its name: Wine
// resolves every link as it opens a path, and shows a Unix symbolic link
// to a file as a plain file. (Wine's final path drops a "." or " " at the
// end of the name.) What cannot be opened is taken for the entry itself.
bool IsWineLink(const std::u16string& pfad) {
  size_t schnitt = pfad.find_last_of(u'\\');
  if (schnitt == std::u16string::npos) return false;
  std::u16string eintrag = EndgueltigerPfad(pfad), ordner = EndgueltigerPfad(pfad.substr(0, schnitt + 1));
  if (eintrag.empty() || ordner.empty()) return false;
  if (ordner.back() != u'\\') ordner += u'\\';
  std::u16string name = pfad.substr(schnitt + 1);
  while (EndetMitPunktOderLeer(name)) name.pop_back();
  ordner += name;
  return !IsGleich(eintrag, ordner);
}

// A link that cannot be moved as itself. Windows opens and moves a link
// itself. Wine opens and moves its target, so MoveFileExW would carry the
// target (a file or folder from anywhere) to the link's new name and leave
// the link behind; it shows a link to a folder as a reparse point that it
// cannot open as itself, and a link to a file as a plain file.
bool IsFremderLink(const std::u16string& pfad) {
  if (IsWine()) return IsWineLink(pfad);
  DWORD a = Win32Aufrufe.GetFileAttributesW(W(pfad));
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  THandle h(Win32Aufrufe.CreateFileW(W(pfad), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return !h.Gueltig() || !GetFileInformationByHandle(h.Get(), &info) ||
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Is the new path taken by an entry that Wine does not show? Wine hides a
// Unix symbolic link whose target is missing, and its move replaces such a
// link even without MOVEFILE_REPLACE_EXISTING. Creating the path exclusively
// finds every entry there; the file made for the test goes when it closes.
bool IsVerdecktBelegt(const std::u16string& pfad) {
  THandle probe(
      Win32Aufrufe.CreateFileW(W(pfad), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  DWORD fehler = probe.Gueltig() ? 0 : GetLastError();
  return fehler == ERROR_FILE_EXISTS || fehler == ERROR_ALREADY_EXISTS;
}

// The path of a link's target; empty when it cannot be opened.
std::u16string LinkZiel(const std::u16string& link) {
  THandle ziel(OeffneEintrag(link, FILE_READ_ATTRIBUTES));
  return ziel.Gueltig() ? EndgueltigerPfad(ziel.Get()) : std::u16string();
}

// The full path that a path expands to; empty on failure.
std::u16string VollerPfadVon(const std::u16string& pfad) {
  DWORD n = GetFullPathNameW(W(pfad), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::u16string voll(n, u'\0');
  n = GetFullPathNameW(W(pfad), n, W(voll), nullptr);
  if (n == 0 || n >= voll.size()) return {};
  voll.resize(n);
  return voll;
}

// The flags of a listed entry. A reparse point counts as one only when it
// stands for another entry (a symbolic link, a junction, a mount point: a
// name surrogate); any other (a cloud placeholder, a deduplicated file) is
// the file or folder that it holds, and a folder of that kind is walked.
// Wine shows a Unix symbolic link with tag 0: a link.
uint32_t EigeneAttribute(const WIN32_FIND_DATAW& daten) {
  const uint32_t a = daten.dwFileAttributes;
  if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) return a;
  const DWORD tag = daten.dwReserved0;
  if (tag == 0 || IsReparseTagNameSurrogate(tag)) return a;
  return a & ~uint32_t(FILE_ATTRIBUTE_REPARSE_POINT);
}

// --- Owners -----------------------------------------------------------------------

// Does the owner of what the handle (opened with READ_CONTROL) stands for
// belong to the runner: the token's user, or the owner the token gives new
// objects (the administrators' group for an elevated administrator)? With
// oderSystem the administrators' group and the system itself count too.
// Wine reports a file of another Unix user as that user's own SID.
bool IsEigentum(HANDLE h, bool oderSystem) {
  PSID besitzer = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &besitzer, nullptr, nullptr, nullptr, &sd) !=
      ERROR_SUCCESS)
    return false;
  bool ja = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    alignas(8) char puffer[1024];
    DWORD n = 0;
    if (GetTokenInformation(token, TokenUser, puffer, sizeof puffer, &n))
      ja = EqualSid(besitzer, reinterpret_cast<TOKEN_USER*>(puffer)->User.Sid);
    if (!ja && GetTokenInformation(token, TokenOwner, puffer, sizeof puffer, &n))
      ja = EqualSid(besitzer, reinterpret_cast<TOKEN_OWNER*>(puffer)->Owner);
    CloseHandle(token);
  }
  if (!ja && oderSystem)
    ja = IsWellKnownSid(besitzer, WinBuiltinAdministratorsSid) || IsWellKnownSid(besitzer, WinLocalSystemSid);
  LocalFree(sd);
  return ja;
}

// --- Files ----------------------------------------------------------------------

OVERLAPPED SperrStelle() {
  OVERLAPPED ov{};
  ov.Offset = DWORD(SperrByte & 0xFFFFFFFF);
  ov.OffsetHigh = DWORD(SperrByte >> 32);
  return ov;
}

// Locks the hold byte, exclusively for a holder, shared for a test.
bool SperreByte(HANDLE h, bool exklusiv) {
  OVERLAPPED ov = SperrStelle();
  DWORD art = LOCKFILE_FAIL_IMMEDIATELY | (exklusiv ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return Win32Aufrufe.LockFileEx(h, art, 0, 1, 0, &ov) != 0;
}

// Opened for reading while others may go on reading the file, but nobody
// may write it meanwhile. A folder is refused (AccessDenied).
HANDLE OeffneZumLesen(const std::u16string& pfad) {
  return Win32Aufrufe.CreateFileW(W(pfad), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
}

class TWin32LeseDatei : public TLeseDatei {
 public:
  TWin32LeseDatei(HANDLE h, uint64_t groesse) : FDatei(h), FGroesse(groesse) {}
  uint64_t Groesse() override { return FGroesse; }

  // A whole file too big for memory is an error of the read, as it is for
  // ReadFile into a buffer that cannot be had.
  TErgebnis Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
    try {
      return TErgebnis::Code(LiesTeil(offset, anzahl, bytes));
    } catch (const std::bad_alloc&) {
      return Fehlschlag(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::length_error&) {
      return Fehlschlag(ERROR_NOT_ENOUGH_MEMORY);
    }
  }

 private:
  uint32_t LiesTeil(uint64_t offset, size_t anzahl, std::string& bytes) {
    bytes.resize(anzahl);
    size_t gelesen = 0;
    while (gelesen < anzahl) {
      OVERLAPPED ort{};
      uint64_t pos = offset + gelesen;
      ort.Offset = DWORD(pos);
      ort.OffsetHigh = DWORD(pos >> 32);
      DWORD n = 0;
      DWORD teil = DWORD(std::min<size_t>(anzahl - gelesen, 1 << 24));
      if (!ReadFile(FDatei.Get(), bytes.data() + gelesen, teil, &n, &ort)) {
        DWORD fehler = GetLastError();
        if (fehler == ERROR_HANDLE_EOF) break;
        bytes.clear();
        return fehler;
      }
      if (n == 0) break;
      gelesen += n;
    }
    bytes.resize(gelesen);
    return 0;
  }

  THandle FDatei;
  uint64_t FGroesse;
};

// A file held with OpenDateiExklusiv.
class TWin32HalteDatei : public THalteDatei {
 public:
  explicit TWin32HalteDatei(HANDLE h) : FDatei(h) {}

  TErgebnis Write(std::string_view bytes) override { return TErgebnis::Code(SchreibeAlles(FDatei.Get(), bytes)); }

  TErgebnis Truncate(uint64_t laenge) override {
    LARGE_INTEGER pos;
    pos.QuadPart = LONGLONG(laenge);
    if (!SetFilePointerEx(FDatei.Get(), pos, nullptr, FILE_BEGIN)) return Fehlschlag(GetLastError());
    if (!SetEndOfFile(FDatei.Get())) return Fehlschlag(GetLastError());
    return {};
  }

  TOder<std::string> Lies(uint64_t hoechstens) override {
    LARGE_INTEGER groesse{};
    if (!GetFileSizeEx(FDatei.Get(), &groesse)) return Fehlschlag(GetLastError());
    if (uint64_t(groesse.QuadPart) > hoechstens) return Fehlschlag(ERROR_FILE_TOO_LARGE);
    LARGE_INTEGER null{};
    if (!SetFilePointerEx(FDatei.Get(), null, nullptr, FILE_BEGIN)) return Fehlschlag(GetLastError());
    std::string inhalt;
    uint32_t fehler = LiesAlles(inhalt);
    if (!SetFilePointerEx(FDatei.Get(), null, nullptr, FILE_END) && !fehler) fehler = GetLastError();
    if (fehler) return Fehlschlag(fehler);
    return inhalt;
  }

  // A rename of the open handle itself: the file stays open (and held) under
  // its new name. With POSIX semantics (where the file system offers them)
  // it replaces a file that another program has open with sharing for
  // deletion; otherwise it fails while another program has the target open.
  // The new file takes the previous one's read-only, hidden and system
  // flags; a read-only file is replaced by clearing its flag first.
  TErgebnis Ersetze(std::u16string_view ziel) override {
    auto c = CPfad(ziel);
    if (!c) return Fehlschlag(c.Fehler());
    std::u16string voll = VollerPfadVon(*c);
    if (voll.empty()) return Fehlschlag(GetLastError());
    const DWORD alt = Win32Aufrufe.GetFileAttributesW(W(*c));
    const DWORD behalten = alt == INVALID_FILE_ATTRIBUTES
                               ? 0
                               : alt & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    DWORD fehler = Umbenenne(voll);
    if (fehler == ERROR_ACCESS_DENIED && (behalten & FILE_ATTRIBUTE_READONLY) &&
        SetFileAttributesW(W(*c), alt & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
      fehler = Umbenenne(voll);
      if (fehler) (void)SetFileAttributesW(W(*c), alt);
    }
    if (fehler) return Fehlschlag(fehler);
    if (behalten) SetzeFlags(behalten);
    return {};
  }

  TOder<std::unique_ptr<TLeseDatei>> Leser() override {
    HANDLE h = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), FDatei.Get(), GetCurrentProcess(), &h, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
      return Fehlschlag(GetLastError());
    LARGE_INTEGER groesse{};
    if (!GetFileSizeEx(h, &groesse)) {
      const DWORD fehler = GetLastError();
      CloseHandle(h);
      return Fehlschlag(fehler);
    }
    return std::unique_ptr<TLeseDatei>(std::make_unique<TWin32LeseDatei>(h, uint64_t(groesse.QuadPart)));
  }

  // A quota may refuse the last write only at the close.
  TErgebnis Schliesse() override { return TErgebnis::Code(FDatei.Schliesse()); }

  TErgebnis Loesche() override {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(FDatei.Get(), FileDispositionInfo, &info, sizeof info))
      return Fehlschlag(GetLastError());
    return {};
  }

 private:
  // From the file pointer to the end; 0 or the error code.
  uint32_t LiesAlles(std::string& inhalt) {
    LARGE_INTEGER groesse{};
    if (GetFileSizeEx(FDatei.Get(), &groesse) && groesse.QuadPart > 0) inhalt.reserve(size_t(groesse.QuadPart));
    char puffer[65536];
    for (;;) {
      DWORD gelesen = 0;
      if (!ReadFile(FDatei.Get(), puffer, sizeof puffer, &gelesen, nullptr)) return GetLastError();
      if (gelesen == 0) return 0;
      inhalt.append(puffer, gelesen);
    }
  }

  // The rename by handle: with POSIX semantics first, and by the older
  // call where the system does not know them (exFAT, FAT, Wine).
  DWORD Umbenenne(const std::u16string& voll) {
    std::string puffer(sizeof(FILE_RENAME_INFO) + voll.size() * sizeof(wchar_t), '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(puffer.data());
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(voll.size() * sizeof(wchar_t));
    std::copy(voll.begin(), voll.end(), reinterpret_cast<char16_t*>(info->FileName));
    if (!FPosixUnbekannt) {
      const DWORD flags = RenameErsetzt | RenamePosix | RenameOhneSchreibschutz;
      std::memcpy(puffer.data(), &flags, sizeof flags);  // Flags shares its place with ReplaceIfExists
      if (Win32Aufrufe.SetFileInformationByHandle(FDatei.Get(), FileRenameInfoEx_, info, DWORD(puffer.size())))
        return 0;
      const DWORD fehler = GetLastError();
      if (fehler != ERROR_INVALID_PARAMETER && fehler != ERROR_NOT_SUPPORTED && fehler != ERROR_INVALID_FUNCTION &&
          fehler != ERROR_CALL_NOT_IMPLEMENTED)
        return fehler;
      FPosixUnbekannt = true;
    }
    std::fill(puffer.begin(), puffer.begin() + sizeof(DWORD), '\0');
    info->ReplaceIfExists = TRUE;
    if (!Win32Aufrufe.SetFileInformationByHandle(FDatei.Get(), FileRenameInfo, info, DWORD(puffer.size())))
      return GetLastError();
    return 0;
  }

  // Adds flags to the file's own, through the handle (a read-only flag does
  // not stop the writes of a handle opened before it).
  void SetzeFlags(DWORD flags) {
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(FDatei.Get(), FileBasicInfo, &info, sizeof info)) return;
    info.FileAttributes = (info.FileAttributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | flags;
    (void)SetFileInformationByHandle(FDatei.Get(), FileBasicInfo, &info, sizeof info);
  }

  // FILE_RENAME_FLAG_*, which not every set of headers declares.
  static constexpr DWORD RenameErsetzt = 0x1, RenamePosix = 0x2, RenameOhneSchreibschutz = 0x40;

  THandle FDatei;
  bool FPosixUnbekannt = false;
};

// --- The backend ------------------------------------------------------------------

class TWin32Datei : public TDateiSystem {
 public:
  TOder<std::u16string> GetFullPath(std::u16string_view pfad) override {
    if (pfad.empty()) return std::u16string();
    if (pfad.find(u'\0') != std::u16string_view::npos) return Fehlschlag(ERROR_INVALID_NAME);
    // The extended form names exactly what it says: no "." or ".." is
    // resolved in it, and no "." or " " at a name's end dropped.
    if (pfad.starts_with(u"\\\\?\\")) return std::u16string(pfad);
    // The system's own expansion, never in the "\\?\" form.
    std::u16string c(pfad);
    std::u16string voll(MAX_PATH, u'\0');
    for (;;) {
      DWORD n = GetFullPathNameW(W(c), DWORD(voll.size()), W(voll), nullptr);
      if (n == 0) return Fehlschlag(GetLastError());
      // n is the length without the terminator on success, the size needed
      // with it when the buffer is too small.
      if (n < voll.size()) {
        voll.resize(n);
        return voll;
      }
      voll.resize(n);
    }
  }

  TOder<uint32_t> GetAttribute(std::u16string_view pfad, bool linkFolgen) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    DWORD attribute = Win32Aufrufe.GetFileAttributesW(W(*c));
    if (attribute == INVALID_FILE_ATTRIBUTES) return Fehlschlag(GetLastError());
    if (!linkFolgen || !(attribute & FILE_ATTRIBUTE_REPARSE_POINT)) return uint32_t(attribute);
    // Opening the link opens its target; its attributes are the answer.
    THandle ziel(OeffneEintrag(*c, FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION info;
    if (!ziel.Gueltig() || !GetFileInformationByHandle(ziel.Get(), &info)) return Fehlschlag(GetLastError());
    return uint32_t(info.dwFileAttributes);
  }

  TErgebnis SetAttribute(std::u16string_view pfad, uint32_t attribute) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    const std::u16string* ziel = &*c;
    std::u16string linkZiel;
    DWORD alt = Win32Aufrufe.GetFileAttributesW(W(*c));
    if (alt != INVALID_FILE_ATTRIBUTES && (alt & FILE_ATTRIBUTE_REPARSE_POINT)) {
      linkZiel = LinkZiel(*c);
      // A link whose target cannot be found keeps the flags for itself.
      if (!linkZiel.empty()) ziel = &linkZiel;
    }
    if (!SetFileAttributesW(W(*ziel), attribute)) return Fehlschlag(GetLastError());
    return {};
  }

  bool CanOpen(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return false;
    THandle h(OeffneEintrag(*c, GENERIC_READ));
    return h.Gueltig();
  }

  TErgebnis ListEintraege(std::u16string_view suchpfad, const TNimm& nimm) override {
    auto c = CPfad(suchpfad);
    if (!c) return Fehlschlag(c.Fehler());
    WIN32_FIND_DATAW daten;
    HANDLE suche = FindFirstFileW(W(*c), &daten);
    if (suche == INVALID_HANDLE_VALUE) return Fehlschlag(GetLastError());
    TVerzeichnisEintrag e;  // one for all: its name keeps its memory
    try {
      do {
        e.Name.assign(reinterpret_cast<const char16_t*>(daten.cFileName));
        e.Attribute = EigeneAttribute(daten);
        e.Groesse = int64_t((uint64_t(daten.nFileSizeHigh) << 32) | daten.nFileSizeLow);
        nimm(e);
      } while (FindNextFileW(suche, &daten));
    } catch (...) {
      FindClose(suche);
      throw;
    }
    FindClose(suche);
    return {};
  }

  // Never a copy (MoveFileW copies across volumes) and never a replacement.
  TErgebnis MoveEintrag(std::u16string_view alt, std::u16string_view neu) override {
    auto a = CPfad(alt);
    if (!a) return Fehlschlag(a.Fehler());
    auto n = CPfad(neu);
    if (!n) return Fehlschlag(n.Fehler());
    if (IsFremderLink(*a)) return Fehlschlag(ERROR_NOT_SUPPORTED);
    if (IsWine() && !IsGleich(*a, *n) && IsVerdecktBelegt(*n)) return Fehlschlag(ERROR_ALREADY_EXISTS);
    if (IsWine() && *a != *n && IsGleich(*a, *n)) return MoveNurSchreibung(*a, *n);
    if (!Win32Aufrufe.MoveFileExW(W(*a), W(*n), 0)) return Fehlschlag(GetLastError());
    return {};
  }

  // A device name would name the device, and a name ending in "." or " "
  // is one that most Windows programs cannot open. Under Wine a name that
  // is not valid UTF-8 on disk shows as U+FFFD, and a path with it reaches
  // whichever entry Wine finds first.
  bool CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) override {
    std::u16string_view name = neu.substr(neu.find_last_of(u"\\:") + 1);
    if (IsGeraetename(name) || EndetMitPunktOderLeer(name)) return false;
    return !(IsWine() && alt.find(u'\uFFFD') != std::u16string_view::npos);
  }

  TErgebnis DeleteDatei(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    if (!DeleteFileW(W(*c))) return Fehlschlag(GetLastError());
    return {};
  }

  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view wurzel) override {
    auto c = CPfad(wurzel);
    if (!c) return Fehlschlag(c.Fehler());
    ULARGE_INTEGER verfuegbar, gesamt;
    if (!GetDiskFreeSpaceExW(W(*c), &verfuegbar, &gesamt, nullptr)) return Fehlschlag(GetLastError());
    return int64_t(gesamt.QuadPart);
  }

  TOder<std::unique_ptr<TLeseDatei>> OpenLeseDatei(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    HANDLE h = OeffneZumLesen(*c);
    if (h == INVALID_HANDLE_VALUE) return Fehlschlag(GetLastError());
    LARGE_INTEGER groesse{};
    if (!GetFileSizeEx(h, &groesse)) {
      const DWORD fehler = GetLastError();
      CloseHandle(h);
      return Fehlschlag(fehler);
    }
    return std::make_unique<TWin32LeseDatei>(h, uint64_t(groesse.QuadPart));
  }

  // Shared with nobody: another open of the file fails until it is closed,
  // which a dying process does as well. Writes go to its end. A reparse
  // point is opened as itself and refused, as is anything but a file on a
  // disk; under Wine, which shows a Unix link to a file as a plain file, a
  // link is known by its final path.
  TOder<std::unique_ptr<THalteDatei>> OpenDateiExklusiv(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    if (IsWine() && IsWineLink(*c)) return Fehlschlag(ERROR_ACCESS_DENIED);
    HANDLE h = Win32Aufrufe.CreateFileW(W(*c), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fehlschlag(GetLastError());
    auto datei = std::make_unique<TWin32HalteDatei>(h);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) || !IsEigentum(h, false))
      return Fehlschlag(ERROR_ACCESS_DENIED);
    // Only a lock held elsewhere means another run; any other refusal of
    // the lock (a file system without locks) is the log's own fault.
    if (!SperreByte(h, true)) {
      const DWORD fehler = GetLastError();
      return Fehlschlag(fehler == ERROR_LOCK_VIOLATION ? ERROR_SHARING_VIOLATION : fehler);
    }
    LARGE_INTEGER null{};
    if (!SetFilePointerEx(h, null, nullptr, FILE_END)) return Fehlschlag(GetLastError());
    return datei;
  }

  // CREATE_NEW never follows a link: any entry at the path fails it. The
  // content goes in after the create; a failed write removes the file.
  TOder<std::unique_ptr<THalteDatei>> CreateDateiExklusiv(std::u16string_view pfad, std::string_view inhalt) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    HANDLE h = Win32Aufrufe.CreateFileW(W(*c), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD fehler = GetLastError();
      return Fehlschlag(fehler == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : fehler);
    }
    auto datei = std::make_unique<TWin32HalteDatei>(h);
    TErgebnis e = SperreByte(h, true) ? datei->Write(inhalt) : Fehlschlag(ERROR_SHARING_VIOLATION);
    if (!e) {
      (void)datei->Loesche();
      return Fehlschlag(e.Fehler());
    }
    return datei;
  }

  // An open that shares everything fails only against a holder that shares
  // nothing; a holder outside Windows' sharing (the native program beside
  // Wine) is found by its lock.
  TOder<bool> IsDateiGehalten(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    THandle h(Win32Aufrufe.CreateFileW(W(*c), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
    if (!h.Gueltig()) return GehaltenOderFehler(ERROR_SHARING_VIOLATION);
    if (!SperreByte(h.Get(), false)) return GehaltenOderFehler(ERROR_LOCK_VIOLATION);
    OVERLAPPED ov = SperrStelle();
    UnlockFileEx(h.Get(), 0, 1, 0, &ov);
    return false;
  }

  TOder<TDateiIdentitaet> GetIdentitaet(std::u16string_view pfad, bool linkFolgen) override {
    auto c = CPfad(pfad);
    if (!c) return Fehlschlag(c.Fehler());
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (linkFolgen ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    THandle h(Win32Aufrufe.CreateFileW(W(*c), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.Gueltig() || !GetFileInformationByHandle(h.Get(), &info)) return Fehlschlag(GetLastError());
    TDateiIdentitaet identitaet;
    identitaet.Volume = info.dwVolumeSerialNumber;
    identitaet.Nummer = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Under Wine the entry opened is a link's target; whose the link is
    // cannot be told, and such a link counts as nobody's.
    const bool wineLink = !linkFolgen && IsWine() && IsWineLink(*c);
    identitaet.IsLink = !linkFolgen && ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || wineLink);
    if (identitaet.IsLink && !wineLink) {
      THandle link(Win32Aufrufe.CreateFileW(W(*c), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, flags, nullptr));
      identitaet.IsVertraut = link.Gueltig() && IsEigentum(link.Get(), true);
    } else if (wineLink) {
      identitaet.IsVertraut = false;
    }
    identitaet.Pfad = EndgueltigerPfad(h.Get());
    if (identitaet.Pfad.empty()) identitaet.Pfad = VollerPfadVon(*c);
    // "\\?\C:\..." as the program writes it: "C:\...".
    const std::u16string_view lang = u"\\\\?\\";
    if (identitaet.Pfad.starts_with(lang) && identitaet.Pfad.size() > 6 && identitaet.Pfad[5] == u':')
      identitaet.Pfad.erase(0, lang.size());
    return identitaet;
  }

  bool IsAttributeLoeschenVorMove() override { return true; }
  bool IsNamenGenau() override { return false; }
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses any name that
  // another entry holds in any letter case, and moves an entry to a name
  // that differs in case alone; under Wine the probe before it answers for
  // the entries that Wine does not show.
  bool IsMoveAntwortWahr() override { return true; }

 private:
  // A new name that differs from the old in letter case alone. Wine's move
  // answers success and leaves the name as it was, so the entry goes by a
  // free name of its own folder: when the second step fails, it goes back.
  static TErgebnis MoveNurSchreibung(const std::u16string& alt, const std::u16string& neu) {
    if (!IsSelbeDatei(alt, neu)) return Fehlschlag(ERROR_ALREADY_EXISTS);
    for (int i = 0; i < 100; ++i) {
      std::u16string zwischen = alt + u".xo" + std::u16string(1, char16_t(u'0' + i / 10)) +
                                std::u16string(1, char16_t(u'0' + i % 10));
      if (!Win32Aufrufe.MoveFileExW(W(alt), W(zwischen), 0)) {
        const DWORD fehler = GetLastError();
        if (fehler == ERROR_ALREADY_EXISTS || fehler == ERROR_FILE_EXISTS) continue;
        return Fehlschlag(fehler);
      }
      if (Win32Aufrufe.MoveFileExW(W(zwischen), W(neu), 0)) return {};
      const DWORD fehler = GetLastError();
      (void)Win32Aufrufe.MoveFileExW(W(zwischen), W(alt), 0);
      return Fehlschlag(fehler);
    }
    return Fehlschlag(ERROR_ALREADY_EXISTS);
  }

  // Do both paths open the same entry (the link itself, not its target)?
  static bool IsSelbeDatei(const std::u16string& a, const std::u16string& b) {
    auto id = [](const std::u16string& p, BY_HANDLE_FILE_INFORMATION& info) {
      THandle h(Win32Aufrufe.CreateFileW(W(p), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                         nullptr));
      return h.Gueltig() && GetFileInformationByHandle(h.Get(), &info);
    };
    BY_HANDLE_FILE_INFORMATION x, y;
    return id(a, x) && id(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
  }

  // After a failed call of IsDateiGehalten: the code that means another
  // holds the file is the answer true, any other the failure.
  static TOder<bool> GehaltenOderFehler(DWORD gehalten) {
    const DWORD fehler = GetLastError();
    if (fehler == gehalten) return true;
    return Fehlschlag(fehler);
  }
};

}  // namespace

TDateiSystem& PlatformDatei() {
  static TWin32Datei system;
  return system;
}
