// Windows behaviour of the Win32 backend that the platform-neutral tests
// cannot see: code pages, standard handles, locale tables, reparse points,
// share modes and large files.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "XoFakeSystem.h"
#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"
#include "rename/XoRename.h"
#include "replace/XoTextDatei.h"
#include "rename/XoScan.h"
#include "system/XoHilfen.h"

namespace {

TSystem& S() { return PlatformSystem(); }

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Puts another handle in place of a standard handle for the length of a test.
class TStdUmleitung {
 public:
  TStdUmleitung(DWORD welcher, HANDLE neu) : FWelcher(welcher), FAlt(GetStdHandle(welcher)) {
    SetStdHandle(welcher, neu);
  }
  ~TStdUmleitung() { SetStdHandle(FWelcher, FAlt); }

 private:
  DWORD FWelcher;
  HANDLE FAlt;
};

HANDLE NeueDatei(const std::u16string& pfad) {
  return CreateFileW(W(pfad), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int64_t Dateigroesse(HANDLE h) {
  LARGE_INTEGER g{};
  GetFileSizeEx(h, &g);
  return g.QuadPart;
}

bool Sichtbar(const std::u16string& pfad) { return GetFileAttributesW(W(pfad)) != INVALID_FILE_ATTRIBUTES; }

// The flags that a test sets; Wine adds the archive flag to every file.
int64_t Flags(int64_t attribute) {
  return attribute == -1 ? -1 : attribute & (faReadOnly | faHidden | faSysFile | faDirectory | faReparsePoint);
}

// --- Symbolic links ---------------------------------------------------------------
// Wine only pretends to create symbolic links, but it shows the host's links,
// so under Wine the host's ln makes them and its rm removes them. Wine hands
// out no handle of such a process: its effect is awaited instead.

using TUnixName = char*(CDECL*)(const wchar_t*);

TUnixName WineUnixName() {
  return reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixName(const std::u16string& pfad) {
  char* name = WineUnixName()(W(pfad));
  std::string ergebnis(1, '"');
  ergebnis.append(name ? name : "").push_back('"');
  HeapFree(GetProcessHeap(), 0, name);
  return ergebnis;
}

void HostBefehl(const wchar_t* programm, const std::string& zeile) {
  std::wstring befehl(zeile.begin(), zeile.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(programm, befehl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
}

template <class TBedingung>
void WarteBis(TBedingung erfuellt) {
  for (int i = 0; i < 2000 && !erfuellt(); ++i) Sleep(5);
}

// A symbolic link to an existing target; false when this system lets the
// test make none.
bool MacheLink(const std::u16string& link, const std::u16string& ziel) {
  if (WineUnixName()) {
    HostBefehl(L"Z:\\bin\\ln", "ln -s " + UnixName(ziel) + " " + UnixName(link));
    WarteBis([&] { return Sichtbar(link); });
  } else {
    DWORD art = (GetFileAttributesW(W(ziel)) & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    CreateSymbolicLinkW(W(link), W(ziel), art | 0x2);  // 0x2: without privilege, in developer mode
  }
  return Sichtbar(link);
}

// Removes a link, not its target (which must exist, or Wine hides the link).
void EntferneLink(const std::u16string& link) {
  if (WineUnixName()) {
    HostBefehl(L"Z:\\bin\\rm", "rm -f " + UnixName(link));
    WarteBis([&] { return !Sichtbar(link); });
  } else if (!RemoveDirectoryW(W(link))) {
    DeleteFileW(W(link));
  }
}

// --- Console ---------------------------------------------------------------------

TEST(Win32Konsole, RedirectedOutputComesAtOnceInTheAnsiCodePageWithoutBom) {
  TTempOrdner tmp;
  HANDLE datei = NeueDatei(tmp.Pfad() + u"aus.txt");
  ASSERT_NE(datei, INVALID_HANDLE_VALUE);
  {
    TStdUmleitung umleitung(STD_OUTPUT_HANDLE, datei);
    EXPECT_EQ(S().WriteAusgabe(u"abc\r\n"), 0u);
    EXPECT_EQ(Dateigroesse(datei), 5) << "written at once, not buffered";
    EXPECT_EQ(S().WriteAusgabe(u""), 0u);
    EXPECT_EQ(S().WriteAusgabe(u"\u00e4\u20ac"), 0u);
  }
  CloseHandle(datei);
  std::string inhalt = tmp.Lies(u"aus.txt");
  EXPECT_EQ(inhalt, "abc\r\n" + S().EncodeAnsi(u"\u00e4\u20ac"));
  if (GetACP() == 1252) {
    EXPECT_EQ(inhalt, "abc\r\n\xE4\x80");
  }
}

TEST(Win32Konsole, ClosedPipeGivesAnErrorCode) {
  HANDLE lesen, schreiben;
  ASSERT_TRUE(CreatePipe(&lesen, &schreiben, nullptr, 0));
  CloseHandle(lesen);
  {
    TStdUmleitung umleitung(STD_OUTPUT_HANDLE, schreiben);
    EXPECT_NE(S().WriteAusgabe(u"x"), 0u);
  }
  CloseHandle(schreiben);
}

TEST(Win32Konsole, WithoutConsoleNothingIsMeasuredAndNothingWaits) {
  HANDLE lesen, schreiben;
  ASSERT_TRUE(CreatePipe(&lesen, &schreiben, nullptr, 0));
  {
    TStdUmleitung ein(STD_INPUT_HANDLE, lesen);
    TStdUmleitung aus(STD_OUTPUT_HANDLE, schreiben);
    TKonsolenInfo info;
    EXPECT_FALSE(S().GetKonsolenInfo(info));
    uint32_t modus = 0;
    EXPECT_FALSE(S().GetKonsolenModus(TKanal::Eingabe, modus));
    EXPECT_FALSE(S().GetKonsolenModus(TKanal::Ausgabe, modus));
    EXPECT_FALSE(S().SetKonsolenModus(TKanal::Ausgabe, 1));
    EXPECT_EQ(S().GetEreignisAnzahl(), -1);
    TEingabeEreignis e;
    EXPECT_FALSE(S().ReadEreignis(e)) << "a pipe is no console: the read must fail, not wait";
  }
  CloseHandle(lesen);
  CloseHandle(schreiben);
}

// --- Process -------------------------------------------------------------------------

TEST(Win32Prozess, ProgrammPfadAndCommandLine) {
  std::u16string pfad = S().GetProgrammPfad();
  EXPECT_TRUE(UpperCase(pfad).ends_with(u"\\UMBENENNER_TESTS.EXE")) << U8(pfad);
  EXPECT_TRUE(FileExists(pfad));
  TArgumente argumente = S().GetArgumente();
  EXPECT_TRUE(argumente.IstZeile);
  EXPECT_NE(UpperCase(argumente.Zeile).find(u"UMBENENNER_TESTS"), std::u16string::npos);
  EXPECT_TRUE(argumente.Liste.empty());
}

TEST(Win32Prozess, FehlermodusReturnsThePreviousMode) {
  uint32_t alt = S().SetFehlermodus(SEM_FAILCRITICALERRORS_);
  EXPECT_EQ(S().SetFehlermodus(alt), SEM_FAILCRITICALERRORS_);
  EXPECT_EQ(GetErrorMode(), alt);
}

// The tables must match what the locale itself formats for known dates:
// 7 January 2024 was a Sunday.
TEST(Win32Prozess, DatumsNamenBeginWithSunday) {
  TDatumsNamen namen = S().GetDatumsNamen();
  auto formatiert = [](WORD monat, WORD tag, const wchar_t* bild) {
    SYSTEMTIME zeit{};
    zeit.wYear = 2024;
    zeit.wMonth = monat;
    zeit.wDay = tag;
    wchar_t puffer[100] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &zeit, bild, puffer, 100);
    return std::u16string(reinterpret_cast<const char16_t*>(puffer));
  };
  for (WORD i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(namen.KurzeTage[i].empty());
    EXPECT_EQ(U8(namen.KurzeTage[i]), U8(formatiert(1, WORD(7 + i), L"ddd")));
  }
  for (WORD m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(namen.KurzeMonate[m - 1].empty());
    EXPECT_EQ(U8(namen.KurzeMonate[m - 1]), U8(formatiert(m, 1, L"MMM")));
    EXPECT_EQ(U8(namen.LangeMonate[m - 1]), U8(formatiert(m, 1, L"MMMM")));
  }
  if (GetUserDefaultLCID() == 0x409) {
    EXPECT_EQ(namen.KurzeTage[0], u"Sun");
    EXPECT_EQ(namen.KurzeTage[6], u"Sat");
    EXPECT_EQ(namen.KurzeMonate[0], u"Jan");
    EXPECT_EQ(namen.LangeMonate[11], u"December");
  }
}

// --- Text ----------------------------------------------------------------------------

TEST(Win32Text, UpperCaseKeepsTheLength) {
  std::u16string text = u"a\u00e4\u00df\u00ff z\u0000b";
  text += u"\u0161";
  S().UpperCase(text);
  std::u16string erwartet = u"A\u00c4\u00df\u0178 Z\u0000B";
  erwartet += u"\u0160";
  EXPECT_EQ(text, erwartet);
}

TEST(Win32Text, AnsiAndCodePages) {
  EXPECT_EQ(S().IsAnsiUtf8(), GetACP() == CP_UTF8);
  EXPECT_EQ(S().DecodeAnsi(S().EncodeAnsi(u"Gr\u00fc\u00dfe")), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(S().EncodeAnsi(u""), "");
  EXPECT_EQ(S().DecodeAnsi(""), u"");
  struct {
    uint32_t cp;
    std::string bytes;
    std::u16string text;
  } faelle[] = {
      {850, "\x84\x94", u"\u00e4\u00f6"},
      {1250, "\x8A", u"\u0160"},
      {1252, "\xE4\x80", u"\u00e4\u20ac"},
      {932, "\x82\xA0", u"\u3042"},
      {65001, "\xC3\xA4", u"\u00e4"},
      {4711, "\xE4", u"\u00e4"},  // no such code page: read as 1252
      {1252, "", u""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.cp);
    EXPECT_EQ(S().DecodeCodepage(f.cp, f.bytes), f.text);
  }
}

// --- Paths and attributes --------------------------------------------------------------

TEST(Win32Pfade, FullPath) {
  wchar_t aktuell[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, aktuell);
  std::u16string hier = IncludeTrailingBackslash(reinterpret_cast<const char16_t*>(aktuell));
  std::u16string lang(300, u'x');
  struct {
    std::u16string ein, aus;
  } faelle[] = {
      {u"C:/a/b/../c.txt", u"C:\\a\\c.txt"},
      {u"C:\\a\\.\\*.mp3", u"C:\\a\\*.mp3"},
      {u"d.txt", hier + u"d.txt"},
      {u"C:\\" + lang + u"\\y", u"C:\\" + lang + u"\\y"},
      {u"\\\\server\\share\\a\\..\\b", u"\\\\server\\share\\b"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.ein));
    uint32_t fehler = 99;
    EXPECT_EQ(S().GetFullPath(f.ein, fehler), f.aus);
    EXPECT_EQ(fehler, 0u);
  }
  uint32_t fehler = 99;
  EXPECT_EQ(S().GetFullPath(u"", fehler), u"");
  EXPECT_EQ(fehler, 0u);
  EXPECT_EQ(S().GetFullPath(std::u16string(u"C:\\a\0b", 6), fehler), u"");
  EXPECT_EQ(fehler, WinFehler::InvalidName);
}

TEST(Win32Attribute, SetAndRead) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "x");
  tmp.Ordner(u"o");
  std::u16string datei = tmp.Pfad() + u"d.txt", ordner = tmp.Pfad() + u"o";
  const uint32_t alle = faReadOnly | faHidden | faSysFile | faArchive;
  ASSERT_TRUE(S().SetAttribute(datei, alle));
  EXPECT_EQ(S().GetAttribute(datei, false), alle);
  EXPECT_EQ(S().GetAttribute(datei, true), alle);
  ASSERT_TRUE(S().SetAttribute(datei, 0));
  EXPECT_EQ(Flags(S().GetAttribute(datei, true)), 0);
  ASSERT_TRUE(S().SetAttribute(ordner, faHidden | faDirectory));
  EXPECT_EQ(Flags(S().GetAttribute(ordner, true)), faHidden | faDirectory);

  uint32_t fehler = 0;
  EXPECT_EQ(S().GetAttribute(tmp.Pfad() + u"fehlt.txt", true, &fehler), -1);
  EXPECT_EQ(fehler, WinFehler::FileNotFound);
  EXPECT_EQ(S().GetAttribute(tmp.Pfad() + u"fehlt\\x.txt", false, &fehler), -1);
  EXPECT_EQ(fehler, WinFehler::PathNotFound);
  EXPECT_EQ(S().GetAttribute(tmp.Pfad() + u"fehlt.txt", false), -1);
  EXPECT_FALSE(S().SetAttribute(tmp.Pfad() + u"fehlt.txt", 0));
  EXPECT_EQ(S().GetAttribute(std::u16string(u"d.txt\0x", 7), false, &fehler), -1);
  EXPECT_EQ(fehler, WinFehler::InvalidName);
}

TEST(Win32Attribute, LinksAreFollowed) {
  TTempOrdner tmp;
  tmp.Ordner(u"ziel");
  tmp.Datei(u"ziel.txt", "x");
  std::u16string ordner = tmp.Pfad() + u"ziel", datei = tmp.Pfad() + u"ziel.txt";
  std::u16string olink = tmp.Pfad() + u"olink", dlink = tmp.Pfad() + u"dlink.txt";
  if (!MacheLink(olink, ordner) || !MacheLink(dlink, datei)) GTEST_SKIP() << "no symbolic links here";

  EXPECT_EQ(Flags(S().GetAttribute(olink, false)), faReparsePoint | faDirectory);
  EXPECT_EQ(Flags(S().GetAttribute(olink, true)), faDirectory);
  EXPECT_TRUE(S().CanOpen(olink));

  // Writing through a link changes the target.
  EXPECT_TRUE(S().SetAttribute(olink, faHidden | faDirectory));
  EXPECT_EQ(Flags(S().GetAttribute(ordner, false)), faHidden | faDirectory);
  EXPECT_EQ(Flags(S().GetAttribute(olink, true)), faHidden | faDirectory);
  EXPECT_TRUE(S().SetAttribute(dlink, faReadOnly));
  EXPECT_EQ(Flags(S().GetAttribute(datei, false)), faReadOnly);
  EXPECT_EQ(Flags(S().GetAttribute(dlink, true)), faReadOnly);
  S().SetAttribute(datei, 0);
  S().SetAttribute(ordner, 0);

  // A link whose target is gone: nothing to follow, nothing to open.
  ASSERT_TRUE(RemoveDirectoryW(W(ordner)));
  ASSERT_TRUE(DeleteFileW(W(datei)));
  uint32_t fehler = 0;
  EXPECT_EQ(S().GetAttribute(olink, true, &fehler), -1);
  EXPECT_NE(fehler, 0u);
  EXPECT_EQ(S().GetAttribute(dlink, true), -1);
  EXPECT_FALSE(S().CanOpen(olink));
  EXPECT_FALSE(S().CanOpen(dlink));
  S().SetAttribute(olink, 0);  // harmless

  tmp.Ordner(u"ziel");
  tmp.Datei(u"ziel.txt");
  EntferneLink(olink);
  EntferneLink(dlink);
}

TEST(Win32Attribute, CanOpen) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "x");
  tmp.Ordner(u"o");
  EXPECT_TRUE(S().CanOpen(tmp.Pfad() + u"d.txt"));
  EXPECT_TRUE(S().CanOpen(tmp.Pfad() + u"o"));
  EXPECT_TRUE(S().CanOpen(tmp.Pfad() + u"o\\"));
  EXPECT_FALSE(S().CanOpen(tmp.Pfad() + u"fehlt"));
  HANDLE gesperrt = CreateFileW(W(tmp.Pfad() + u"d.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(gesperrt, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(S().CanOpen(tmp.Pfad() + u"d.txt"));
  CloseHandle(gesperrt);
}

// --- Listing, moving, deleting ---------------------------------------------------------------

TEST(Win32Verzeichnis, ListingWithLongNamesSizesAndKinds) {
  TTempOrdner tmp;
  const std::u16string lang = u"Ein recht langer Name mit \u00e4\u00f6\u00fc und Leerzeichen.text";
  tmp.Datei(lang, "12345");
  tmp.Datei(u"versteckt", "");
  tmp.Ordner(u"Unterordner");
  S().SetAttribute(tmp.Pfad() + u"versteckt", faHidden);

  std::vector<TVerzeichnisEintrag> liste;
  uint32_t fehler = 99;
  ASSERT_TRUE(S().ListEintraege(tmp.Pfad() + u"*", liste, fehler));
  EXPECT_EQ(fehler, 0u);
  std::map<std::u16string, TVerzeichnisEintrag> nach_name;
  for (const auto& e : liste) nach_name[e.Name] = e;
  EXPECT_EQ(liste.size(), 5u);
  EXPECT_TRUE(nach_name.count(u".") && nach_name.count(u".."));
  ASSERT_TRUE(nach_name.count(lang));
  EXPECT_EQ(nach_name[lang].Groesse, 5);
  EXPECT_EQ(nach_name[lang].Attribute & faDirectory, 0u);
  EXPECT_EQ(nach_name[u"versteckt"].Attribute & faHidden, faHidden);
  EXPECT_EQ(nach_name[u"Unterordner"].Attribute & faDirectory, faDirectory);

  ASSERT_TRUE(S().ListEintraege(tmp.Pfad() + u"*.text", liste, fehler));
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Name, lang);
}

TEST(Win32Verzeichnis, ListingThatFindsNothingReportsTheReason) {
  TTempOrdner tmp;
  std::vector<TVerzeichnisEintrag> liste{{u"alt", 0, 0}};
  uint32_t fehler = 0;
  EXPECT_FALSE(S().ListEintraege(tmp.Pfad() + u"*.nix", liste, fehler));
  EXPECT_EQ(fehler, WinFehler::FileNotFound);
  EXPECT_TRUE(liste.empty());
  EXPECT_FALSE(S().ListEintraege(tmp.Pfad() + u"fehlt\\*", liste, fehler));
  EXPECT_EQ(fehler, WinFehler::PathNotFound);
}

// The file is made sparse so that it needs no disk space.
TEST(Win32Verzeichnis, SizeBeyondFourGiB) {
  TTempOrdner tmp;
  std::u16string pfad = tmp.Pfad() + u"gross.bin";
  HANDLE h = NeueDatei(pfad);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  if (!DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &n, nullptr)) {
    CloseHandle(h);
    GTEST_SKIP() << "no sparse files here";
  }
  LARGE_INTEGER ende;
  ende.QuadPart = (5LL << 30) + 3;
  ASSERT_TRUE(SetFilePointerEx(h, ende, nullptr, FILE_BEGIN) && SetEndOfFile(h));
  CloseHandle(h);
  std::vector<TVerzeichnisEintrag> liste;
  uint32_t fehler = 0;
  ASSERT_TRUE(S().ListEintraege(pfad, liste, fehler));
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Groesse, (5LL << 30) + 3);
}

TEST(Win32Verzeichnis, Move) {
  TTempOrdner tmp;
  tmp.Datei(u"a.txt", "a");
  tmp.Datei(u"b.txt", "b");
  tmp.Ordner(u"alt");
  const std::u16string p = tmp.Pfad();
  uint32_t fehler = 99;
  EXPECT_TRUE(S().MoveEintrag(p + u"a.txt", p + u"c.txt", &fehler));
  EXPECT_EQ(fehler, 0u);
  EXPECT_EQ(tmp.Lies(u"c.txt"), "a");

  EXPECT_FALSE(S().MoveEintrag(p + u"c.txt", p + u"b.txt", &fehler)) << "a taken name is refused";
  EXPECT_EQ(fehler, WinFehler::AlreadyExists);
  EXPECT_EQ(tmp.Lies(u"b.txt"), "b");
  EXPECT_FALSE(S().MoveEintrag(p + u"c.txt", p + u"alt", &fehler));
  EXPECT_EQ(fehler, WinFehler::AlreadyExists);

  EXPECT_TRUE(S().MoveEintrag(p + u"alt", p + u"neu", nullptr));
  EXPECT_EQ(S().GetAttribute(p + u"neu", false), faDirectory);

  // Only the case changes: the name is the entry's own, so it is free.
  // (Wine reports success but keeps the old spelling.)
  EXPECT_TRUE(S().MoveEintrag(p + u"b.txt", p + u"B.TXT", &fehler));
  std::vector<TVerzeichnisEintrag> liste;
  ASSERT_TRUE(S().ListEintraege(p + u"b.txt", liste, fehler));
  if (!WineUnixName()) {
    EXPECT_EQ(liste.at(0).Name, u"B.TXT");
  }

  EXPECT_FALSE(S().MoveEintrag(p + u"fehlt", p + u"x", &fehler));
  EXPECT_EQ(fehler, WinFehler::FileNotFound);
  EXPECT_FALSE(S().MoveEintrag(p + u"c.txt", p + u"x|y", &fehler));
  EXPECT_EQ(fehler, WinFehler::InvalidName);

  HANDLE offen = CreateFileW(W(p + u"c.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(S().MoveEintrag(p + u"c.txt", p + u"d.txt", &fehler)) << "held open by another";
  EXPECT_EQ(fehler, WinFehler::SharingViolation);
  CloseHandle(offen);
}

// --- Names that a plain path does not reach ---------------------------------------------------
// Such entries are made and looked at in the "\\?\" form, which takes every
// name literally.

std::u16string Lang(const std::u16string& pfad) { return u"\\\\?\\" + pfad; }

bool IstDatei(const std::u16string& pfad) {
  DWORD a = GetFileAttributesW(W(Lang(pfad)));
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Inhalt(const std::u16string& pfad) {
  HANDLE h = CreateFileW(W(Lang(pfad)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<fehlt>";
  char puffer[256];
  DWORD n = 0;
  ReadFile(h, puffer, sizeof puffer, &n, nullptr);
  CloseHandle(h);
  return std::string(puffer, n);
}

void LegeDateiAn(const std::u16string& pfad, const std::string& inhalt) {
  HANDLE h = CreateFileW(W(Lang(pfad)), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << U8(pfad);
  DWORD n = 0;
  WriteFile(h, inhalt.data(), DWORD(inhalt.size()), &n, nullptr);
  CloseHandle(h);
}

// Everything in a folder, names taken literally: the temp folder's own
// clean-up goes by plain paths.
void Leere(const std::u16string& ordner) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(W(Lang(ordner) + u"*"), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::u16string name = reinterpret_cast<const char16_t*>(d.cFileName);
    if (name == u"." || name == u"..") continue;
    std::u16string pfad = ordner + name;
    SetFileAttributesW(W(Lang(pfad)), FILE_ATTRIBUTE_NORMAL);
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Leere(pfad + u"\\");
      RemoveDirectoryW(W(Lang(pfad)));
    } else {
      DeleteFileW(W(Lang(pfad)));
    }
  } while (FindNextFileW(h, &d));
  FindClose(h);
}

// One rename run's state (as TFakeLauf makes it) on the platform's own
// system, in a temp folder of its own.
class Win32Namen : public ::testing::Test {
 protected:
  Win32Namen() {
    SetDateiSystem(&PlatformSystem());
    SetProzessSystem(&PlatformSystem());
    Logdatei = L.Pfad() + u"r.log";
    Listendatei = L.Pfad() + u"liste.dat";
  }
  ~Win32Namen() override { Leere(T.Pfad()); }
  TTempOrdner T, L;  // the entries, and the log written ahead beside them
  TFakeLauf Lauf;
};

// New names through the rename step, in a plain folder path and in its
// "\\?\" form. A device name (any case, with or without an extension) or a
// name ending in "." or " " is refused before anything is moved: the file
// keeps its name and content, and no entry of the new name appears.
TEST_F(Win32Namen, NewNamesThatWindowsDoesNotKeepAsFileNames) {
  struct TFall {
    std::u16string Neu;
    bool Erlaubt;
  };
  const TFall faelle[] = {
      {u"CON", false},       {u"con", false},      {u"Con.txt", false},    {u"NUL.txt", false},
      {u"aux.mp3", false},   {u"prn", false},      {u"COM1", false},       {u"com0.x", false},
      {u"LPT9.doc", false},  {u"COM\u00b9", false}, {u"lpt\u00b3.txt", false}, {u"CONOUT$", false},
      {u"conin$.log", false}, {u"nul .txt", false}, {u"a.", false},         {u"a ", false},
      {u"a..", false},       {u"COM10", true},     {u"CONX", true},        {u"x.CON", true},
      {u"NULL.txt", true},   {u"a.b", true},       {u" a", true},
  };
  for (bool langform : {false, true}) {
    for (const auto& f : faelle) {
      SCOPED_TRACE(U8(u"[" + f.Neu + u"]") + (langform ? " \\\\?\\" : ""));
      Leere(T.Pfad());
      T.Datei(u"quelle", "inhalt");
      Lauf.Ersetz = {u"quelle", f.Neu};
      Lauf.Konsole.Ausgabe.clear();
      const std::u16string ordner = langform ? Lang(T.Pfad()) : T.Pfad();
      RenameEintrag(Lauf.Protokoll(), ordner, u"quelle", false);
      const bool geschrieben = Lauf.Protokoll().Zustand() != TLogZustand::Alte;
      Lauf.LogSchliessen();  // each case a run of its own
      if (f.Erlaubt) {
        ASSERT_TRUE(geschrieben);
        EXPECT_EQ(SplitZeilen(LoadTextDatei(Logdatei)), (TStringList{ordner + u"quelle\t" + ordner + f.Neu}));
        EXPECT_TRUE(IstDatei(T.Pfad() + f.Neu));
        EXPECT_EQ(Inhalt(T.Pfad() + f.Neu), "inhalt");
      } else {
        EXPECT_FALSE(geschrieben);
        EXPECT_NE(Lauf.Konsole.Ausgabe.find(u"konnte nicht in \"" + f.Neu + u"\" umbenannt werden"),
                  std::u16string::npos)
            << U8(Lauf.Konsole.Ausgabe);
        EXPECT_EQ(Inhalt(T.Pfad() + u"quelle"), "inhalt");
        EXPECT_TRUE(IstDatei(T.Pfad() + u"quelle"));
        EXPECT_EQ(GetFileAttributesW(W(Lang(T.Pfad() + f.Neu))), INVALID_FILE_ATTRIBUTES);
      }
    }
  }
}

// A folder "cc." beside a file "cc", a file "CON", a file "sp " and a file
// in the folder "cc.": each is reached as itself. The folder's new name "Q."
// is refused; the file "cc" becomes "Q", counted as a file; "CON" becomes
// "KON" with its content; the walk enters "cc." and renames its file.
TEST_F(Win32Namen, NamesWithDotSpaceOrDeviceAreReachedExactly) {
  const std::u16string p = T.Pfad();
  ASSERT_TRUE(CreateDirectoryW(W(Lang(p + u"cc.")), nullptr));
  T.Datei(u"cc", "datei cc");
  LegeDateiAn(p + u"CON", "con");
  LegeDateiAn(p + u"sp ", "leer");
  LegeDateiAn(p + u"cc.\\cc.txt", "innen");
  // Each name reaches its own entry: the attributes tell folder from file.
  auto istOrdner = [](const std::u16string& pfad) {
    int64_t a = DateiSystem().GetAttribute(pfad, false);
    return a != -1 && (a & faDirectory) != 0;
  };
  EXPECT_TRUE(istOrdner(p + u"cc."));
  EXPECT_FALSE(istOrdner(p + u"cc"));
  EXPECT_FALSE(istOrdner(p + u"sp "));
  EXPECT_FALSE(istOrdner(p + u"CON"));

  Indatei = p + u"*.*";
  Unterordner = true;
  Lauf.Paar(u"cc", u"Q");
  Lauf.Paar(u"CON", u"KON");
  ScanOrdnerRekursiv(p, Lauf.Protokoll());
  Lauf.LogSchliessen();
  TStringList log = SplitZeilen(LoadTextDatei(Logdatei));
  std::sort(log.begin(), log.end());  // files in the system's listing order
  EXPECT_EQ(log, (TStringList{p + u"CON\t" + p + u"KON", p + u"cc\t" + p + u"Q",
                              p + u"cc.\\cc.txt\t" + p + u"cc.\\Q.txt"}))
      << U8(Lauf.Konsole.Ausgabe);
  EXPECT_EQ(AnzahlDateien, 3);
  EXPECT_EQ(AnzahlOrdner, 0);
  EXPECT_NE(Lauf.Konsole.Ausgabe.find(u"konnte nicht in \"Q.\" umbenannt werden"), std::u16string::npos);
  EXPECT_EQ(Inhalt(p + u"Q"), "datei cc");
  EXPECT_EQ(Inhalt(p + u"KON"), "con");
  EXPECT_EQ(Inhalt(p + u"sp "), "leer");
  EXPECT_EQ(Inhalt(p + u"cc.\\Q.txt"), "innen");
  EXPECT_TRUE(GetFileAttributesW(W(Lang(p + u"cc."))) & FILE_ATTRIBUTE_DIRECTORY);

  // Moved back as the undo does, by the paths of the log.
  EXPECT_TRUE(S().MoveEintrag(p + u"KON", p + u"CON"));
  EXPECT_EQ(Inhalt(p + u"CON"), "con");
}

// A link to a file and a link whose target is gone. Windows moves a link
// itself and refuses a taken name. Wine would move the file the link
// points to, and would replace the link to nothing: both are refused.
TEST_F(Win32Namen, LinkToAFileAndDanglingLink) {
  const std::u16string p = T.Pfad();
  T.Datei(u"ziel.cfg", "wichtig");
  T.Datei(u"weg.txt", "weg");
  T.Datei(u"a.txt", "a");
  if (!MacheLink(p + u"conf", p + u"ziel.cfg") || !MacheLink(p + u"b.txt", p + u"weg.txt"))
    GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(DeleteFileW(W(p + u"weg.txt")));
  uint32_t fehler = 0;
  EXPECT_FALSE(S().MoveEintrag(p + u"a.txt", p + u"b.txt", &fehler));
  EXPECT_EQ(fehler, WinFehler::AlreadyExists);
  EXPECT_EQ(T.Lies(u"a.txt"), "a");

  bool bewegt = S().MoveEintrag(p + u"conf", p + u"kon", &fehler);
  EXPECT_EQ(T.Lies(u"ziel.cfg"), "wichtig") << "the target stays where it is";
  EXPECT_NE(bewegt, bool(WineUnixName()));
  if (bewegt) S().MoveEintrag(p + u"kon", p + u"conf");
  T.Datei(u"weg.txt");
  EntferneLink(p + u"conf");
  EntferneLink(p + u"b.txt");
}

// Under Wine a name that is not valid UTF-8 on disk shows as U+FFFD: such
// an entry is never renamed. On Windows U+FFFD is a character like others.
TEST_F(Win32Namen, ReplacementCharacterIsRefusedOnlyUnderWine) {
  const std::u16string p = T.Pfad();
  EXPECT_EQ(S().CanMoveEintrag(p + u"a\uFFFD", p + u"b\uFFFD"), !WineUnixName());
  EXPECT_EQ(S().CanMoveEintrag(p + u"a\uFFFD\\x.txt", p + u"a\uFFFD\\y.txt"), !WineUnixName());
  EXPECT_TRUE(S().CanMoveEintrag(p + u"a.txt", p + u"b\uFFFD.txt"));
}

TEST(Win32Verzeichnis, Delete) {
  TTempOrdner tmp;
  tmp.Datei(u"a.txt", "a");
  EXPECT_TRUE(S().DeleteDatei(tmp.Pfad() + u"a.txt"));
  EXPECT_FALSE(tmp.Existiert(u"a.txt"));
  EXPECT_FALSE(S().DeleteDatei(tmp.Pfad() + u"a.txt"));
}

TEST(Win32Laufwerk, DriveSizes) {
  DWORD belegt = GetLogicalDrives();
  EXPECT_GT(S().GetLaufwerkGroesse(u"C:\\"), 0);
  if (belegt & (1u << 25)) {
    EXPECT_GT(S().GetLaufwerkGroesse(u"Z:\\"), 0);
  }
  EXPECT_GT(S().GetLaufwerkGroesse(u"\\"), 0);
  for (int i = 3; i < 25; ++i) {
    if (belegt & (1u << i)) continue;
    std::u16string frei = {char16_t(u'A' + i), u':', u'\\'};
    EXPECT_EQ(S().GetLaufwerkGroesse(frei), -1) << U8(frei);
    break;
  }
  EXPECT_EQ(S().GetLaufwerkGroesse(u"\\\\kein-server.invalid\\share\\"), -1);
}

// --- Whole files ---------------------------------------------------------------------------

TEST(Win32Datei, WriteTruncateRead) {
  TTempOrdner tmp;
  std::u16string pfad = tmp.Pfad() + u"d.bin";
  tmp.Datei(u"d.bin", std::string(100, 'z'));
  uint32_t fehler = 99;
  auto datei = S().CreateDatei(pfad, fehler);
  ASSERT_TRUE(datei);
  EXPECT_EQ(fehler, 0u);
  EXPECT_EQ(datei->Write("abc"), 0u);
  EXPECT_EQ(datei->Write(std::string("d\0f", 3)), 0u);
  EXPECT_EQ(datei->Truncate(4), 0u);
  EXPECT_EQ(datei->Write("X"), 0u);

  std::string inhalt;
  EXPECT_EQ(S().ReadDatei(pfad, inhalt), WinFehler::SharingViolation) << "nobody reads while it is written";
  datei.reset();
  EXPECT_EQ(S().ReadDatei(pfad, inhalt), 0u);
  EXPECT_EQ(inhalt, "abcdX");
}

TEST(Win32Datei, ReadBesideOtherReaders) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "inhalt");
  std::u16string pfad = tmp.Pfad() + u"d.txt";
  HANDLE leser = CreateFileW(W(pfad), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string inhalt;
  EXPECT_EQ(S().ReadDatei(pfad, inhalt), 0u);
  EXPECT_EQ(inhalt, "inhalt");
  CloseHandle(leser);

  HANDLE schreiber = CreateFileW(W(pfad), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(S().ReadDatei(pfad, inhalt), WinFehler::SharingViolation);
  CloseHandle(schreiber);
}

TEST(Win32Datei, Failures) {
  TTempOrdner tmp;
  tmp.Ordner(u"o");
  tmp.Datei(u"nur.txt", "r");
  S().SetAttribute(tmp.Pfad() + u"nur.txt", faReadOnly);
  std::string inhalt = "bleibt";
  EXPECT_EQ(S().ReadDatei(tmp.Pfad() + u"fehlt.txt", inhalt), WinFehler::FileNotFound);
  EXPECT_EQ(S().ReadDatei(tmp.Pfad() + u"o", inhalt), WinFehler::AccessDenied);
  EXPECT_EQ(inhalt, "bleibt");

  tmp.Datei(u"versteckt.txt", "v");
  S().SetAttribute(tmp.Pfad() + u"versteckt.txt", faHidden);
  uint32_t fehler = 0;
  EXPECT_FALSE(S().CreateDatei(tmp.Pfad() + u"nur.txt", fehler));
  EXPECT_EQ(fehler, WinFehler::AccessDenied);
  EXPECT_EQ(tmp.Lies(u"nur.txt"), "r");
  EXPECT_FALSE(S().CreateDatei(tmp.Pfad() + u"versteckt.txt", fehler));
  EXPECT_EQ(fehler, WinFehler::AccessDenied);
  EXPECT_EQ(tmp.Lies(u"versteckt.txt"), "v");
  EXPECT_FALSE(S().CreateDatei(tmp.Pfad() + u"fehlt\\x.txt", fehler));
  EXPECT_EQ(fehler, WinFehler::PathNotFound);
  S().SetAttribute(tmp.Pfad() + u"nur.txt", 0);
}

}  // namespace
