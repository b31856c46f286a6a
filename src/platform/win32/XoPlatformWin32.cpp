// The Windows backend: every operation is the Win32 call that it is named
// after, with the system's own error codes passed through.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>

#include "platform/XoPlatform.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 text is UTF-16");

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
wchar_t* W(std::u16string& s) { return reinterpret_cast<wchar_t*>(s.data()); }
std::u16string U16(const wchar_t* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// Wine is known by the function that its ntdll exports and Windows' lacks.
bool IstWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

char16_t GrossAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with the digits 1-3 raised),
// CONIN$ and CONOUT$, in any letter case and with any extension: Win32
// takes such a name in a plain path for a device, not for a file.
bool IsGeraetename(std::u16string_view name) {
  std::u16string basis(name.substr(0, name.find(u'.')));
  while (!basis.empty() && basis.back() == u' ') basis.pop_back();
  for (auto& c : basis) c = GrossAscii(c);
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

bool HatWildcards(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

// The length of the root of a full path, "X:\" or "\\server\share\"; 0 for
// every other path (relative, with "/", "\\?\" or "\\.\").
size_t VollerWurzel(std::u16string_view pfad) {
  if (pfad.find(u'/') != std::u16string_view::npos) return 0;
  if (pfad.size() >= 3 && pfad[1] == u':' && pfad[2] == u'\\' && GrossAscii(pfad[0]) >= u'A' &&
      GrossAscii(pfad[0]) <= u'Z')
    return 3;
  if (pfad.size() < 3 || pfad.substr(0, 2) != u"\\\\" || pfad[2] == u'?' || pfad[2] == u'.') return 0;
  size_t server = pfad.find(u'\\', 2);
  size_t share = server == std::u16string_view::npos ? server : pfad.find(u'\\', server + 1);
  return share == std::u16string_view::npos ? 0 : share + 1;
}

// Does a full path name an entry that only its "\\?\" form reaches: a name
// in it ends in "." or " ", or its last name is a device name? Such a path
// must hold no "." or ".." and no empty name, since that form takes every
// name literally.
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
    if (!HatWildcards(name) && (EndetMitPunktOderLeer(name) || (letzter && IsGeraetename(name)))) noetig = true;
    rest = letzter ? std::u16string_view() : rest.substr(ende + 1);
  }
  return noetig;
}

std::u16string LangForm(std::u16string_view pfad) {
  if (pfad[1] == u':') return u"\\\\?\\" + std::u16string(pfad);
  return u"\\\\?\\UNC" + std::u16string(pfad.substr(1));
}

// A path holding U+0000 is refused: the API would silently cut it there
// and act on another entry.
bool HatNull(std::u16string_view pfad) {
  if (pfad.find(u'\0') == std::u16string_view::npos) return false;
  SetLastError(ERROR_INVALID_NAME);
  return true;
}

// A path as the C string the API takes. A full path that a plain path would
// not reach exactly goes in its "\\?\" form, so that every call acts on the
// entry that the path names, never on another.
std::optional<std::u16string> CPfad(std::u16string_view pfad) {
  if (HatNull(pfad)) return std::nullopt;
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

HANDLE OeffneZumLesen(const std::u16string& pfad, DWORD zugriff) {
  return CreateFileW(W(pfad), zugriff, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The final path of what a path opens, links resolved; empty when it
// cannot be opened.
std::u16string EndgueltigerPfad(const std::u16string& pfad) {
  THandle h(OeffneZumLesen(pfad, FILE_READ_ATTRIBUTES));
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
  if (IstWine()) return IsWineLink(pfad);
  DWORD a = GetFileAttributesW(W(pfad));
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  THandle h(CreateFileW(W(pfad), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  return !h.Gueltig() || !GetFileInformationByHandle(h.Get(), &info) ||
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Is the new path taken by an entry that Wine does not show? Wine hides a
// Unix symbolic link whose target is missing, and its move replaces such a
// link even without MOVEFILE_REPLACE_EXISTING. Creating the path exclusively
// finds every entry there; the file made for the test goes when it closes.
bool IsVerdecktBelegt(const std::u16string& pfad) {
  THandle probe(CreateFileW(W(pfad), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  DWORD fehler = probe.Gueltig() ? 0 : GetLastError();
  return fehler == ERROR_FILE_EXISTS || fehler == ERROR_ALREADY_EXISTS;
}

HANDLE StdHandle(TKanal kanal) {
  return GetStdHandle(kanal == TKanal::Eingabe ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

// --- Text conversion ----------------------------------------------------------

std::string ZuCodepage(UINT codepage, std::u16string_view text) {
  if (text.empty()) return {};
  const auto* quelle = reinterpret_cast<const wchar_t*>(text.data());
  int n = WideCharToMultiByte(codepage, 0, quelle, int(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(codepage, 0, quelle, int(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::u16string VonCodepage(UINT codepage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codepage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string text(size_t(n), u'\0');
  MultiByteToWideChar(codepage, 0, bytes.data(), int(bytes.size()), W(text), n);
  return text;
}

// The code page of standard output: the console's when it is a character
// device, otherwise the ANSI code page.
UINT AusgabeCodepage(HANDLE h) { return GetFileType(h) == FILE_TYPE_CHAR ? GetConsoleOutputCP() : GetACP(); }

uint32_t SchreibeAlles(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD teil = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD geschrieben = 0;
    if (!WriteFile(h, bytes.data(), teil, &geschrieben, nullptr)) return GetLastError();
    if (geschrieben == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(geschrieben);
  }
  return 0;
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
  return LockFileEx(h, art, 0, 1, 0, &ov) != 0;
}

uint32_t LiesAlles(HANDLE h, std::string& inhalt) {
  std::string daten;
  LARGE_INTEGER groesse{};
  if (GetFileSizeEx(h, &groesse) && groesse.QuadPart > 0) daten.reserve(size_t(groesse.QuadPart));
  char puffer[65536];
  for (;;) {
    DWORD gelesen = 0;
    if (!ReadFile(h, puffer, sizeof puffer, &gelesen, nullptr)) return GetLastError();
    if (gelesen == 0) break;
    daten.append(puffer, gelesen);
  }
  inhalt = std::move(daten);
  return 0;
}

// Opened as ReadDatei opens: others may go on reading the file, but nobody
// may write it meanwhile.
HANDLE OeffneZumLesen(const std::u16string& pfad) {
  return CreateFileW(W(pfad), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class TWin32LeseDatei : public TLeseDatei {
 public:
  TWin32LeseDatei(HANDLE h, uint64_t groesse) : FDatei(h), FGroesse(groesse) {}
  uint64_t Groesse() override { return FGroesse; }
  uint32_t Lies(uint64_t offset, size_t anzahl, std::string& bytes) override {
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

 private:
  THandle FDatei;
  uint64_t FGroesse;
};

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

class TWin32Datei : public TSchreibDatei {
 public:
  explicit TWin32Datei(HANDLE h) : FDatei(h) {}

  uint32_t Lies(std::string& inhalt) override {
    LARGE_INTEGER null{};
    if (!SetFilePointerEx(FDatei.Get(), null, nullptr, FILE_BEGIN)) return GetLastError();
    uint32_t fehler = LiesAlles(FDatei.Get(), inhalt);
    if (!SetFilePointerEx(FDatei.Get(), null, nullptr, FILE_END) && !fehler) fehler = GetLastError();
    return fehler;
  }

  // A rename of the open handle itself: the file stays open (and held) under
  // its new name. Fails while another process has the target open.
  uint32_t Ersetze(std::u16string_view ziel) override {
    auto c = CPfad(ziel);
    std::u16string voll = c ? VollerPfadVon(*c) : std::u16string();
    if (voll.empty()) return c ? GetLastError() : uint32_t(ERROR_INVALID_NAME);
    std::string puffer(sizeof(FILE_RENAME_INFO) + voll.size() * sizeof(wchar_t), '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(puffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(voll.size() * sizeof(wchar_t));
    std::copy(voll.begin(), voll.end(), reinterpret_cast<char16_t*>(info->FileName));
    if (!SetFileInformationByHandle(FDatei.Get(), FileRenameInfo, info, DWORD(puffer.size())))
      return GetLastError();
    return 0;
  }

  uint32_t Loesche() override {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    return SetFileInformationByHandle(FDatei.Get(), FileDispositionInfo, &info, sizeof info) ? 0 : GetLastError();
  }

  uint32_t Write(std::string_view bytes) override { return SchreibeAlles(FDatei.Get(), bytes); }

  uint32_t Truncate(uint64_t laenge) override {
    LARGE_INTEGER pos;
    pos.QuadPart = LONGLONG(laenge);
    if (!SetFilePointerEx(FDatei.Get(), pos, nullptr, FILE_BEGIN)) return GetLastError();
    if (!SetEndOfFile(FDatei.Get())) return GetLastError();
    return 0;
  }

 private:
  THandle FDatei;
};

// --- The backend ------------------------------------------------------------------

class TWin32System : public TSystem {
 public:
  bool GetKonsolenInfo(TKonsolenInfo& info) override {
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!GetConsoleScreenBufferInfo(StdHandle(TKanal::Ausgabe), &csbi)) return false;
    info.MaxX = csbi.dwMaximumWindowSize.X;
    info.MaxY = csbi.dwMaximumWindowSize.Y;
    info.Links = csbi.srWindow.Left;
    info.Oben = csbi.srWindow.Top;
    info.Rechts = csbi.srWindow.Right;
    info.Unten = csbi.srWindow.Bottom;
    return true;
  }

  bool GetKonsolenModus(TKanal kanal, uint32_t& modus) override {
    DWORD m = 0;
    if (!GetConsoleMode(StdHandle(kanal), &m)) return false;
    modus = m;
    return true;
  }

  bool SetKonsolenModus(TKanal kanal, uint32_t modus) override {
    return SetConsoleMode(StdHandle(kanal), modus) != 0;
  }

  // Written through at once: the console shows every text when it is
  // written, and nothing is left in a buffer when the process ends.
  uint32_t WriteAusgabe(std::u16string_view text) override {
    if (text.empty()) return 0;
    HANDLE h = StdHandle(TKanal::Ausgabe);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    try {
      return SchreibeAlles(h, ZuCodepage(AusgabeCodepage(h), text));
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }

  int GetEreignisAnzahl() override {
    DWORD n = 0;
    if (!GetNumberOfConsoleInputEvents(StdHandle(TKanal::Eingabe), &n)) return -1;
    return int(n);
  }

  bool ReadEreignis(TEingabeEreignis& ereignis) override {
    INPUT_RECORD satz;
    DWORD gelesen = 0;
    if (!ReadConsoleInputW(StdHandle(TKanal::Eingabe), &satz, 1, &gelesen) || gelesen != 1) return false;
    ereignis = {};
    ereignis.IstTaste = satz.EventType == KEY_EVENT;
    if (ereignis.IstTaste) {
      const KEY_EVENT_RECORD& taste = satz.Event.KeyEvent;
      ereignis.TasteUnten = taste.bKeyDown != 0;
      ereignis.VirtualKey = taste.wVirtualKeyCode;
      ereignis.Zeichen = char16_t(taste.uChar.UnicodeChar);
    }
    return true;
  }

  void Beep() override { MessageBeep(MB_OK); }

  std::u16string GetProgrammPfad() override {
    std::u16string pfad(MAX_PATH, u'\0');
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, W(pfad), DWORD(pfad.size()));
      if (n == 0) return {};
      // A full buffer means the path was cut short.
      if (n < pfad.size()) {
        pfad.resize(n);
        return pfad;
      }
      pfad.resize(pfad.size() * 2);
    }
  }

  TArgumente GetArgumente() override {
    TArgumente argumente;
    argumente.IstZeile = true;
    argumente.Zeile = U16(GetCommandLineW());
    return argumente;
  }

  uint32_t SetFehlermodus(uint32_t modus) override { return SetErrorMode(modus); }

  TDatumsNamen GetDatumsNamen() override {
    TDatumsNamen namen;
    // The locale counts the days from Monday (1) to Sunday (7).
    for (int tag = 0; tag < 7; ++tag)
      namen.KurzeTage[tag] = LocaleText(LOCALE_SABBREVDAYNAME1 + (tag + 6) % 7);
    for (int monat = 0; monat < 12; ++monat) {
      namen.KurzeMonate[monat] = LocaleText(LOCALE_SABBREVMONTHNAME1 + monat);
      namen.LangeMonate[monat] = LocaleText(LOCALE_SMONTHNAME1 + monat);
    }
    return namen;
  }

  void UpperCase(std::u16string& text) override {
    if (!text.empty()) CharUpperBuffW(W(text), DWORD(text.size()));
  }

  std::string EncodeAnsi(std::u16string_view text) override { return ZuCodepage(CP_ACP, text); }

  std::u16string DecodeAnsi(std::string_view bytes) override { return VonCodepage(CP_ACP, bytes); }

  bool IsAnsiUtf8() override { return GetACP() == CP_UTF8; }

  std::u16string DecodeCodepage(uint32_t codepage, std::string_view bytes) override {
    return VonCodepage(IsValidCodePage(codepage) ? codepage : 1252, bytes);
  }

  std::u16string GetFullPath(std::u16string_view pfad, uint32_t& fehler) override {
    fehler = 0;
    if (pfad.empty()) return {};
    if (HatNull(pfad)) {
      fehler = GetLastError();
      return {};
    }
    // The system's own expansion, never in the "\\?\" form.
    std::u16string c(pfad);
    std::u16string voll(MAX_PATH, u'\0');
    for (;;) {
      DWORD n = GetFullPathNameW(W(c), DWORD(voll.size()), W(voll), nullptr);
      if (n == 0) {
        fehler = GetLastError();
        return {};
      }
      // n is the length without the terminator on success, the size needed
      // with it when the buffer is too small.
      if (n < voll.size()) {
        voll.resize(n);
        return voll;
      }
      voll.resize(n);
    }
  }

  int64_t GetAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t* fehler) override {
    uint32_t code = 0;
    int64_t attribute = LiesAttribute(pfad, linkFolgen, code);
    if (fehler) *fehler = code;
    return attribute;
  }

  bool SetAttribute(std::u16string_view pfad, uint32_t attribute) override {
    auto c = CPfad(pfad);
    if (!c) return false;
    DWORD alt = GetFileAttributesW(W(*c));
    if (alt != INVALID_FILE_ATTRIBUTES && (alt & FILE_ATTRIBUTE_REPARSE_POINT)) {
      std::u16string ziel = LinkZiel(*c);
      // A link whose target cannot be found keeps the flags for itself.
      if (!ziel.empty()) return SetFileAttributesW(W(ziel), attribute) != 0;
    }
    return SetFileAttributesW(W(*c), attribute) != 0;
  }

  bool CanOpen(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return false;
    THandle h(OeffneZumLesen(*c, GENERIC_READ));
    return h.Gueltig();
  }

  bool ListEintraegeEinzeln(std::u16string_view suchpfad, const std::function<void(const TVerzeichnisEintrag&)>& nimm,
                            uint32_t& fehler) override {
    fehler = 0;
    auto c = CPfad(suchpfad);
    if (!c) {
      fehler = GetLastError();
      return false;
    }
    WIN32_FIND_DATAW daten;
    HANDLE suche = FindFirstFileW(W(*c), &daten);
    if (suche == INVALID_HANDLE_VALUE) {
      fehler = GetLastError();
      return false;
    }
    try {
      do {
        nimm(Eintrag(daten));
      } while (FindNextFileW(suche, &daten));
    } catch (...) {
      FindClose(suche);
      throw;
    }
    FindClose(suche);
    return true;
  }

  // Never a copy (MoveFileW copies across volumes) and never a replacement.
  bool MoveEintrag(std::u16string_view alt, std::u16string_view neu, uint32_t* fehler) override {
    auto a = CPfad(alt);
    auto n = a ? CPfad(neu) : std::nullopt;
    DWORD code = 0;
    if (!a || !n)
      code = GetLastError();
    else if (IsFremderLink(*a))
      code = ERROR_NOT_SUPPORTED;
    else if (IstWine() && !IsGleich(*a, *n) && IsVerdecktBelegt(*n))
      code = ERROR_ALREADY_EXISTS;
    else if (!MoveFileExW(W(*a), W(*n), 0))
      code = GetLastError();
    if (fehler) *fehler = code;
    return code == 0;
  }

  // A device name would name the device, and a name ending in "." or " "
  // is one that most Windows programs cannot open. Under Wine a name that
  // is not valid UTF-8 on disk shows as U+FFFD, and a path with it reaches
  // whichever entry Wine finds first.
  bool CanMoveEintrag(std::u16string_view alt, std::u16string_view neu) override {
    std::u16string_view name = neu.substr(neu.find_last_of(u"\\:") + 1);
    if (IsGeraetename(name) || EndetMitPunktOderLeer(name)) return false;
    return !(IstWine() && alt.find(u'\uFFFD') != std::u16string_view::npos);
  }

  bool DeleteDatei(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    return c && DeleteFileW(W(*c));
  }

  int64_t GetLaufwerkGroesse(std::u16string_view wurzel) override {
    auto c = CPfad(wurzel);
    ULARGE_INTEGER verfuegbar, gesamt;
    if (!c || !GetDiskFreeSpaceExW(W(*c), &verfuegbar, &gesamt, nullptr)) return -1;
    return int64_t(gesamt.QuadPart);
  }

  uint32_t ReadDatei(std::u16string_view pfad, std::string& inhalt) override {
    auto c = CPfad(pfad);
    if (!c) return GetLastError();
    THandle datei(OeffneZumLesen(*c));
    if (!datei.Gueltig()) return GetLastError();
    try {
      return LiesAlles(datei.Get(), inhalt);
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::length_error&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }

  std::unique_ptr<TLeseDatei> OpenLeseDatei(std::u16string_view pfad, uint32_t& fehler) override {
    auto c = CPfad(pfad);
    HANDLE h = c ? OeffneZumLesen(*c) : INVALID_HANDLE_VALUE;
    LARGE_INTEGER groesse{};
    if (h == INVALID_HANDLE_VALUE || !GetFileSizeEx(h, &groesse)) {
      fehler = GetLastError();
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      return nullptr;
    }
    fehler = 0;
    return std::make_unique<TWin32LeseDatei>(h, uint64_t(groesse.QuadPart));
  }

  std::unique_ptr<TSchreibDatei> CreateDatei(std::u16string_view pfad, uint32_t& fehler) override {
    fehler = 0;
    auto c = CPfad(pfad);
    if (!c) {
      fehler = GetLastError();
      return nullptr;
    }
    // Windows refuses to replace a read-only, hidden or system file this way;
    // Wine does not when it runs as the superuser, so it is checked here too.
    DWORD alt = GetFileAttributesW(W(*c));
    if (alt != INVALID_FILE_ATTRIBUTES && !(alt & FILE_ATTRIBUTE_DIRECTORY) &&
        (alt & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
      fehler = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    HANDLE h = CreateFileW(W(*c), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      fehler = GetLastError();
      return nullptr;
    }
    return std::make_unique<TWin32Datei>(h);
  }

  // Shared with nobody: another open of the file fails until it is closed,
  // which a dying process does as well. Writes go to its end.
  std::unique_ptr<TSchreibDatei> OpenDateiExklusiv(std::u16string_view pfad, uint32_t& fehler) override {
    fehler = 0;
    auto c = CPfad(pfad);
    HANDLE h = c ? CreateFileW(W(*c), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr)
                 : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) {
      fehler = GetLastError();
      return nullptr;
    }
    auto datei = std::make_unique<TWin32Datei>(h);
    if (!SperreByte(h, true)) {
      fehler = ERROR_SHARING_VIOLATION;
      return nullptr;
    }
    LARGE_INTEGER null{};
    if (!SetFilePointerEx(h, null, nullptr, FILE_END)) {
      fehler = GetLastError();
      return nullptr;
    }
    return datei;
  }

  // An open that shares everything fails only against a holder that shares
  // nothing; a holder outside Windows' sharing (the native program beside
  // Wine) is found by its lock.
  bool IsDateiGehalten(std::u16string_view pfad) override {
    auto c = CPfad(pfad);
    if (!c) return false;
    THandle h(CreateFileW(W(*c), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Gueltig()) return GetLastError() == ERROR_SHARING_VIOLATION;
    if (!SperreByte(h.Get(), false)) return GetLastError() == ERROR_LOCK_VIOLATION;
    OVERLAPPED ov = SperrStelle();
    UnlockFileEx(h.Get(), 0, 1, 0, &ov);
    return false;
  }

  bool GetIdentitaet(std::u16string_view pfad, bool linkFolgen, TDateiIdentitaet& identitaet) override {
    auto c = CPfad(pfad);
    if (!c) return false;
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (linkFolgen ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    THandle h(CreateFileW(W(*c), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, flags, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h.Gueltig() || !GetFileInformationByHandle(h.Get(), &info)) return false;
    identitaet.Volume = info.dwVolumeSerialNumber;
    identitaet.Nummer = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identitaet.Pfad = EndgueltigerPfad(h.Get());
    if (identitaet.Pfad.empty()) identitaet.Pfad = VollerPfadVon(*c);
    // "\\?\C:\..." as the program writes it: "C:\...".
    const std::u16string_view lang = u"\\\\?\\";
    if (identitaet.Pfad.starts_with(lang) && identitaet.Pfad.size() > 6 && identitaet.Pfad[5] == u':')
      identitaet.Pfad.erase(0, lang.size());
    return true;
  }

  bool IsAttributeLoeschenVorMove() override { return true; }
  bool IsNamenGenau() override { return false; }

 private:
  static std::u16string LocaleText(LCTYPE art) {
    wchar_t puffer[128];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, art, puffer, int(std::size(puffer)));
    return n > 0 ? U16(puffer) : std::u16string();
  }

  static int64_t LiesAttribute(std::u16string_view pfad, bool linkFolgen, uint32_t& fehler) {
    auto c = CPfad(pfad);
    DWORD attribute = c ? GetFileAttributesW(W(*c)) : INVALID_FILE_ATTRIBUTES;
    if (attribute == INVALID_FILE_ATTRIBUTES) {
      fehler = GetLastError();
      return -1;
    }
    if (!linkFolgen || !(attribute & FILE_ATTRIBUTE_REPARSE_POINT)) return attribute;
    // Opening the link opens its target; its attributes are the answer.
    THandle ziel(OeffneZumLesen(*c, FILE_READ_ATTRIBUTES));
    BY_HANDLE_FILE_INFORMATION info;
    if (!ziel.Gueltig() || !GetFileInformationByHandle(ziel.Get(), &info)) {
      fehler = GetLastError();
      return -1;
    }
    return info.dwFileAttributes;
  }

  static TVerzeichnisEintrag Eintrag(const WIN32_FIND_DATAW& daten) {
    TVerzeichnisEintrag e;
    e.Name = U16(daten.cFileName);
    e.Attribute = daten.dwFileAttributes;
    e.Groesse = int64_t((uint64_t(daten.nFileSizeHigh) << 32) | daten.nFileSizeLow);
    return e;
  }

  // The path of a link's target; empty when it cannot be opened.
  static std::u16string LinkZiel(const std::u16string& link) {
    THandle ziel(OeffneZumLesen(link, FILE_READ_ATTRIBUTES));
    return ziel.Gueltig() ? EndgueltigerPfad(ziel.Get()) : std::u16string();
  }
};

}  // namespace

TSystem& PlatformSystem() {
  static TWin32System system;
  return system;
}

void InitPlatform(int, char**) {}
