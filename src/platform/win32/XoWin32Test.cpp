// Windows behaviour of the Win32 backend that the platform-neutral tests
// cannot see: code pages, standard handles, locale tables, reparse points,
// share modes and large files.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "platform/XoUnicode.h"

namespace {

// The tests call the backend through the interfaces that the program uses; the direct API calls
// below prepare a case or check its result independently.
TKonsolenSystem& Konsole() { return PlatformKonsole(); }
TProzessSystem& Prozess() { return PlatformProzess(); }
TDateiSystem& Datei() { return PlatformDatei(); }

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The text in the ANSI code page, by the system's own conversion.
std::string Ansi(const std::u16string& text) {
  if (text.empty()) return {};
  // Measures, then converts, with the same flags and default character as the console's output
  // conversion. The expected bytes therefore agree with the backend's on any ANSI code page, even
  // where a character has to be replaced.
  int n = WideCharToMultiByte(CP_ACP, 0, W(text), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, W(text), int(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::u16string Gross(std::u16string text) {
  for (auto& c : text) c = UpCaseAscii(c);
  return text;
}

// The attribute flags, or -1 when they cannot be read.
int64_t Attribute(const std::u16string& pfad, bool linkFolgen) {
  auto a = Datei().GetAttribute(pfad, linkFolgen);
  return a ? int64_t(*a) : -1;
}

std::vector<TVerzeichnisEintrag> Liste(const std::u16string& suchpfad) {
  std::vector<TVerzeichnisEintrag> eintraege;
  // A failed listing is reported here but does not end the calling test, which gets whatever
  // entries were collected; callers check the size before they index, or use at().
  TErgebnis e = Datei().ListEintraege(suchpfad, [&](const TVerzeichnisEintrag& e) { eintraege.push_back(e); });
  EXPECT_TRUE(e) << U8(suchpfad) << " fehler " << e.Fehler();
  return eintraege;
}

// The whole file as the program reads it; the code when that fails.
TOder<std::string> LiesGanz(const std::u16string& pfad) {
  auto datei = Datei().OpenLeseDatei(pfad);
  if (!datei) return Fehlschlag(datei.Fehler());
  std::string inhalt;
  // One read from offset 0 over the size known at opening. Opening and reading can fail
  // separately, and either code is passed on, so a test can tell a sharing violation from a
  // missing file.
  if (TErgebnis e = (*datei)->Lies(0, (*datei)->Groesse(), inhalt); !e) return Fehlschlag(e.Fehler());
  return inhalt;
}

// Puts another handle in place of a standard handle for the length of a test.
class TStdUmleitung {
 public:
  // The old handle is fetched in the initializer list, before the body replaces it. This reaches
  // the backend because it asks for the standard handle anew at each call. The new handle stays
  // the caller's: close it only after this object is gone, or the standard handle would name a
  // closed one.
  TStdUmleitung(DWORD welcher, HANDLE neu) : FWelcher(welcher), FAlt(GetStdHandle(welcher)) {
    SetStdHandle(welcher, neu);
  }
  ~TStdUmleitung() { SetStdHandle(FWelcher, FAlt); }

 private:
  DWORD FWelcher;
  HANDLE FAlt;
};

HANDLE NeueDatei(const std::u16string& pfad) {
  // Others may read while the handle is open, but not write. An existing file is emptied, and the
  // caller closes the handle.
  return CreateFileW(W(pfad), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Asked through the open handle, so bytes already written count although the file has not been
// closed. A failed query leaves the zero from the initializer.
int64_t Dateigroesse(HANDLE h) {
  LARGE_INTEGER g{};
  GetFileSizeEx(h, &g);
  return g.QuadPart;
}

bool Sichtbar(const std::u16string& pfad) { return GetFileAttributesW(W(pfad)) != INVALID_FILE_ATTRIBUTES; }

// The flags that a test sets; Wine adds the archive flag to every file.
int64_t Flags(int64_t attribute) {
  // -1 has to pass unmasked: it has every bit set, and the mask would turn a failed read into a
  // file with all five flags. A file with only the archive flag gives 0.
  return attribute == -1 ? -1 : attribute & (faReadOnly | faHidden | faSysFile | faDirectory | faReparsePoint);
}

// --- Symbolic links ---------------------------------------------------------------
// Wine only pretends to create symbolic links, but it shows the host's links,
// so under Wine the host's ln makes them and its rm removes them. Wine hands
// out no handle of such a process: its effect is awaited instead.

using TUnixName = char*(CDECL*)(const wchar_t*);

// Only Wine exports this function, so a null result means real Windows. The tests use it both as
// the converter and as the question of which system they run on.
TUnixName WineUnixName() {
  return reinterpret_cast<TUnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

std::string UnixName(const std::u16string& pfad) {
  // Call this under Wine only, since elsewhere the function pointer is null. The quotes keep a
  // path with spaces together as one argument, and the returned name is a heap block that has to
  // be freed here.
  char* name = WineUnixName()(W(pfad));
  std::string ergebnis(1, '"');
  ergebnis.append(name ? name : "").push_back('"');
  HeapFree(GetProcessHeap(), 0, name);
  return ergebnis;
}

void HostBefehl(const wchar_t* programm, const std::string& zeile) {
  // Each byte becomes one wide character, which is right for ASCII paths. CreateProcessW may write
  // into the command line, so it gets this local, writable copy. A failed start is not reported:
  // the caller notices that the link did not appear or vanish.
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
  // Gives up after 2000 pauses of 5 ms, about ten seconds, and does not say whether the condition
  // was met; the caller has to look again.
  for (int i = 0; i < 2000 && !erfuellt(); ++i) Sleep(5);
}

// A symbolic link to an existing target; false when this system lets the
// test make none.
bool MacheLink(const std::u16string& link, const std::u16string& ziel) {
  if (WineUnixName()) {
    HostBefehl(L"Z:\\bin\\ln", "ln -s " + UnixName(ziel) + " " + UnixName(link));
    WarteBis([&] { return Sichtbar(link); });
  } else {
    // Windows fixes the kind of a link when it is made, so the target must already exist. The
    // attributes of a missing target have every bit set and would select a directory link.
    DWORD art = (GetFileAttributesW(W(ziel)) & FILE_ATTRIBUTE_DIRECTORY) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    CreateSymbolicLinkW(W(link), W(ziel), art | 0x2);  // 0x2: without privilege, in developer mode
  }
  // Success is judged by the entry itself, so a refused API call and a host command without effect
  // both end in false, and the tests can skip.
  return Sichtbar(link);
}

// Removes a link, not its target (which must exist, or Wine hides the link).
void EntferneLink(const std::u16string& link) {
  // On Windows a link to a folder goes with RemoveDirectoryW; that call fails for a link to a
  // file, which DeleteFileW then removes. Neither call follows the link.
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
    // A disk file is no character device, so the backend picks the ANSI code page here and not the
    // console's.
    TStdUmleitung umleitung(STD_OUTPUT_HANDLE, datei);
    EXPECT_TRUE(Konsole().WriteAusgabe(u"abc\r\n"));
    EXPECT_EQ(Dateigroesse(datei), 5) << "written at once, not buffered";
    // An empty text succeeds without a write; the comparison of the whole file below would show
    // any stray byte.
    EXPECT_TRUE(Konsole().WriteAusgabe(u""));
    EXPECT_TRUE(Konsole().WriteAusgabe(u"\u00e4\u20ac"));
  }
  CloseHandle(datei);
  std::string inhalt = tmp.Lies(u"aus.txt");
  EXPECT_EQ(inhalt, "abc\r\n" + Ansi(u"\u00e4\u20ac"));
  if (GetACP() == 1252) {
    // With code page 1252 the two characters take one byte each, so the file has 5 + 2 = 7 bytes.
    // Elsewhere only the comparison with the system's own conversion applies.
    EXPECT_EQ(inhalt, "abc\r\n\xE4\x80");
  }
}

TEST(Win32Konsole, ClosedPipeGivesAnErrorCode) {
  HANDLE lesen, schreiben;
  ASSERT_TRUE(CreatePipe(&lesen, &schreiben, nullptr, 0));
  // With the reading end gone before the write, the pipe refuses even a single byte. Which code
  // the system chooses is left open; it only must not be 0.
  CloseHandle(lesen);
  {
    TStdUmleitung umleitung(STD_OUTPUT_HANDLE, schreiben);
    EXPECT_NE(Konsole().WriteAusgabe(u"x").Fehler(), 0u);
  }
  CloseHandle(schreiben);
}

TEST(Win32Konsole, WithoutConsoleNothingIsMeasuredAndNothingWaits) {
  HANDLE lesen, schreiben;
  ASSERT_TRUE(CreatePipe(&lesen, &schreiben, nullptr, 0));
  {
    // Both ends of the pipe stay open and nothing is written to it, so an ordinary read of
    // standard input would block for good. The console calls have to fail on the handle's kind
    // instead.
    TStdUmleitung ein(STD_INPUT_HANDLE, lesen);
    TStdUmleitung aus(STD_OUTPUT_HANDLE, schreiben);
    EXPECT_FALSE(Konsole().GetKonsolenInfo());
    EXPECT_FALSE(Konsole().GetKonsolenModus(TKanal::Eingabe));
    EXPECT_FALSE(Konsole().GetKonsolenModus(TKanal::Ausgabe));
    EXPECT_FALSE(Konsole().SetKonsolenModus(TKanal::Ausgabe, 1));
    EXPECT_FALSE(Konsole().GetEreignisAnzahl());
    EXPECT_FALSE(Konsole().ReadEreignis()) << "a pipe is no console: the read must fail, not wait";
  }
  CloseHandle(lesen);
  CloseHandle(schreiben);
}

// --- Process -------------------------------------------------------------------------

TEST(Win32Prozess, ProgrammPfadAndCommandLine) {
  std::u16string pfad = Prozess().GetProgrammPfad();
  EXPECT_TRUE(Gross(pfad).ends_with(u"\\UMBENENNER_TESTS.EXE")) << U8(pfad);
  // A failed read cannot slip through: -1 has every bit set, so the directory bit would be found
  // and the check would fail.
  EXPECT_EQ(Attribute(pfad, true) & faDirectory, 0);
  TArgumente argumente = Prozess().GetArgumente();
  EXPECT_TRUE(argumente.IsZeile);
  EXPECT_NE(Gross(argumente.Zeile).find(u"UMBENENNER_TESTS"), std::u16string::npos);
  // The backend hands over the raw command line and splits nothing, so the list stays empty.
  EXPECT_TRUE(argumente.Liste.empty());
}

TEST(Win32Prozess, FehlermodusReturnsThePreviousMode) {
  // The error mode belongs to the whole process. The second call both proves that the first took
  // effect and puts the old mode back for the tests that follow.
  uint32_t alt = Prozess().SetFehlermodus(SEM_FAILCRITICALERRORS_);
  EXPECT_EQ(Prozess().SetFehlermodus(alt), SEM_FAILCRITICALERRORS_);
  EXPECT_EQ(GetErrorMode(), alt);
}

// The tables must match what the locale itself formats for known dates:
// 7 January 2024 was a Sunday.
TEST(Win32Prozess, DatumsNamenBeginWithSunday) {
  TDatumsNamen namen = Prozess().GetDatumsNamen();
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
    // i = 0 formats 7 January, a Sunday, and i = 6 formats 13 January, a Saturday. A table that
    // began with Monday would fail at the first index.
    EXPECT_EQ(U8(namen.KurzeTage[i]), U8(formatiert(1, WORD(7 + i), L"ddd")));
  }
  // The picture holds the month alone because some locales inflect the name when a day stands
  // beside it. Day 1 is valid in each month.
  for (WORD m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(namen.KurzeMonate[m - 1].empty());
    EXPECT_EQ(U8(namen.KurzeMonate[m - 1]), U8(formatiert(m, 1, L"MMM")));
    EXPECT_EQ(U8(namen.LangeMonate[m - 1]), U8(formatiert(m, 1, L"MMMM")));
  }
  // Comparing the tables with the formatter would not notice an error common to both, so under
  // this one locale fixed names are checked as well.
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
  // The conversion works in place, one unit for one. The sharp s therefore stays as it is instead
  // of growing to two letters, while U+00FF gets its capital U+0178 from outside Latin-1.
  Prozess().UpperCase(text);
  std::u16string erwartet = u"A\u00c4\u00df\u0178 Z\u0000B";
  erwartet += u"\u0160";
  EXPECT_EQ(text, erwartet);
}

// The ANSI code page is the system's, whatever it is.
TEST(Win32Text, DecodeAnsi) {
  // There and back again: this holds on each code page that has both letters, whether they take
  // one byte or several.
  EXPECT_EQ(Prozess().DecodeAnsi(Ansi(u"Gr\u00fc\u00dfe")), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(Prozess().DecodeAnsi(""), u"");
}

// --- Paths and attributes --------------------------------------------------------------

TEST(Win32Pfade, FullPath) {
  wchar_t aktuell[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, aktuell);
  std::u16string hier = reinterpret_cast<const char16_t*>(aktuell);
  // The current directory ends in a backslash only when it is a drive's root, so one is added
  // elsewhere to form the expected path.
  if (hier.back() != u'\\') hier += u'\\';
  // With 300 characters the path exceeds MAX_PATH, which shows that a long result is neither cut
  // nor refused. The other cases cover forward slashes, a wildcard that must survive, a relative
  // name, and ".." below a share.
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
    EXPECT_EQ(Datei().GetFullPath(f.ein).Oder(u"<fehlt>"), f.aus);
  }
  EXPECT_EQ(Datei().GetFullPath(u"").Oder(u"<fehlt>"), u"");
  // The explicit length of 6 keeps the null and the "b" in the string. The API would stop at the
  // null and silently work on "C:\a", so such a path has to be refused.
  EXPECT_EQ(Datei().GetFullPath(std::u16string(u"C:\\a\0b", 6)).Fehler(), WinFehler::InvalidName);
}

TEST(Win32Attribute, SetAndRead) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "x");
  tmp.Ordner(u"o");
  std::u16string datei = tmp.Pfad() + u"d.txt", ordner = tmp.Pfad() + u"o";
  const uint32_t alle = faReadOnly | faHidden | faSysFile | faArchive;
  ASSERT_TRUE(Datei().SetAttribute(datei, alle));
  // Compared without Flags(), since the archive flag was set on purpose here. After the flags are
  // cleared, the mask is needed again.
  EXPECT_EQ(Attribute(datei, false), alle);
  EXPECT_EQ(Attribute(datei, true), alle);
  ASSERT_TRUE(Datei().SetAttribute(datei, 0));
  EXPECT_EQ(Flags(Attribute(datei, true)), 0);
  ASSERT_TRUE(Datei().SetAttribute(ordner, faHidden | faDirectory));
  EXPECT_EQ(Flags(Attribute(ordner, true)), faHidden | faDirectory);

  // The code tells which part is missing: the last name gives FileNotFound, a folder before it
  // PathNotFound. The first holds with and without following links.
  EXPECT_EQ(Datei().GetAttribute(tmp.Pfad() + u"fehlt.txt", true).Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Datei().GetAttribute(tmp.Pfad() + u"fehlt\\x.txt", false).Fehler(), WinFehler::PathNotFound);
  EXPECT_EQ(Datei().GetAttribute(tmp.Pfad() + u"fehlt.txt", false).Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Datei().SetAttribute(tmp.Pfad() + u"fehlt.txt", 0).Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Datei().GetAttribute(std::u16string(u"d.txt\0x", 7), false).Fehler(), WinFehler::InvalidName);
}

TEST(Win32Attribute, LinksAreFollowed) {
  TTempOrdner tmp;
  tmp.Ordner(u"ziel");
  tmp.Datei(u"ziel.txt", "x");
  std::u16string ordner = tmp.Pfad() + u"ziel", datei = tmp.Pfad() + u"ziel.txt";
  std::u16string olink = tmp.Pfad() + u"olink", dlink = tmp.Pfad() + u"dlink.txt";
  if (!MacheLink(olink, ordner) || !MacheLink(dlink, datei)) GTEST_SKIP() << "no symbolic links here";

  // Without following, the link describes itself and carries both the reparse flag and the
  // directory flag; with following, only the target's flags appear.
  EXPECT_EQ(Flags(Attribute(olink, false)), faReparsePoint | faDirectory);
  EXPECT_EQ(Flags(Attribute(olink, true)), faDirectory);
  EXPECT_TRUE(Datei().CanOpen(olink));

  // Writing through a link changes the target.
  EXPECT_TRUE(Datei().SetAttribute(olink, faHidden | faDirectory));
  EXPECT_EQ(Flags(Attribute(ordner, false)), faHidden | faDirectory);
  EXPECT_EQ(Flags(Attribute(olink, true)), faHidden | faDirectory);
  EXPECT_TRUE(Datei().SetAttribute(dlink, faReadOnly));
  // The target is read without following and the link with following, so both views have to show
  // the one change.
  EXPECT_EQ(Flags(Attribute(datei, false)), faReadOnly);
  EXPECT_EQ(Flags(Attribute(dlink, true)), faReadOnly);
  // The read-only flag has to go before the target can be deleted below.
  EXPECT_TRUE(Datei().SetAttribute(datei, 0));
  EXPECT_TRUE(Datei().SetAttribute(ordner, 0));

  // A link whose target is gone: nothing to follow, nothing to open.
  ASSERT_TRUE(RemoveDirectoryW(W(ordner)));
  ASSERT_TRUE(DeleteFileW(W(datei)));
  EXPECT_NE(Datei().GetAttribute(olink, true).Fehler(), 0u);
  // The link still exists as an entry, yet following it must give an error and not the link's own
  // attributes.
  EXPECT_EQ(Attribute(dlink, true), -1);
  EXPECT_FALSE(Datei().CanOpen(olink));
  EXPECT_FALSE(Datei().CanOpen(dlink));
  (void)Datei().SetAttribute(olink, 0);  // harmless

  // The targets come back so that the links are visible under Wine again. Otherwise the wait in
  // EntferneLink would end at once, perhaps before the host's rm has done its work.
  tmp.Ordner(u"ziel");
  tmp.Datei(u"ziel.txt");
  EntferneLink(olink);
  EntferneLink(dlink);
}

TEST(Win32Attribute, CanOpen) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "x");
  tmp.Ordner(u"o");
  EXPECT_TRUE(Datei().CanOpen(tmp.Pfad() + u"d.txt"));
  EXPECT_TRUE(Datei().CanOpen(tmp.Pfad() + u"o"));
  EXPECT_TRUE(Datei().CanOpen(tmp.Pfad() + u"o\\"));
  EXPECT_FALSE(Datei().CanOpen(tmp.Pfad() + u"fehlt"));
  // Share mode 0 shuts out any further opening for reading. The file still exists, so this shows
  // that CanOpen answers more than whether a name is there.
  HANDLE gesperrt = CreateFileW(W(tmp.Pfad() + u"d.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(gesperrt, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Datei().CanOpen(tmp.Pfad() + u"d.txt"));
  CloseHandle(gesperrt);
}

// --- Listing, moving, deleting ---------------------------------------------------------------

TEST(Win32Verzeichnis, ListingWithLongNamesSizesAndKinds) {
  TTempOrdner tmp;
  const std::u16string lang = u"Ein recht langer Name mit \u00e4\u00f6\u00fc und Leerzeichen.text";
  tmp.Datei(lang, "12345");
  tmp.Datei(u"versteckt", "");
  tmp.Ordner(u"Unterordner");
  ASSERT_TRUE(Datei().SetAttribute(tmp.Pfad() + u"versteckt", faHidden));

  std::vector<TVerzeichnisEintrag> liste = Liste(tmp.Pfad() + u"*");
  std::map<std::u16string, TVerzeichnisEintrag> nach_name;
  for (const auto& e : liste) nach_name[e.Name] = e;
  // Three entries were made, and "." and ".." are passed on like the others: whoever walks a
  // folder has to skip them. The hidden file is listed too.
  EXPECT_EQ(liste.size(), 5u);
  EXPECT_TRUE(nach_name.count(u".") && nach_name.count(u".."));
  ASSERT_TRUE(nach_name.count(lang));
  EXPECT_EQ(nach_name[lang].Groesse, 5);
  EXPECT_EQ(nach_name[lang].Attribute & faDirectory, 0u);
  EXPECT_EQ(nach_name[u"versteckt"].Attribute & faHidden, faHidden);
  EXPECT_EQ(nach_name[u"Unterordner"].Attribute & faDirectory, faDirectory);

  liste = Liste(tmp.Pfad() + u"*.text");
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Name, lang);
}

TEST(Win32Verzeichnis, ListingThatFindsNothingReportsTheReason) {
  TTempOrdner tmp;
  int genommen = 0;
  auto nimm = [&](const TVerzeichnisEintrag&) { ++genommen; };
  // With nothing found the listing is an error and not an empty success; the counter shows that
  // the callback was not called in either case.
  EXPECT_EQ(Datei().ListEintraege(tmp.Pfad() + u"*.nix", nimm).Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Datei().ListEintraege(tmp.Pfad() + u"fehlt\\*", nimm).Fehler(), WinFehler::PathNotFound);
  EXPECT_EQ(genommen, 0);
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
  // The size needs more than 32 bits: the high half is 1 and the low half 1073741827. A backend
  // that dropped the high half would report that number, and the odd 3 shows that the low digits
  // arrive.
  ende.QuadPart = (5LL << 30) + 3;
  ASSERT_TRUE(SetFilePointerEx(h, ende, nullptr, FILE_BEGIN) && SetEndOfFile(h));
  // Closed before the listing, because the directory entry may not show the new size while the
  // handle is open.
  CloseHandle(h);
  std::vector<TVerzeichnisEintrag> liste = Liste(pfad);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].Groesse, (5LL << 30) + 3);
}

TEST(Win32Verzeichnis, Move) {
  TTempOrdner tmp;
  tmp.Datei(u"a.txt", "a");
  tmp.Datei(u"b.txt", "b");
  tmp.Ordner(u"alt");
  const std::u16string p = tmp.Pfad();
  EXPECT_TRUE(Datei().MoveEintrag(p + u"a.txt", p + u"c.txt"));
  EXPECT_EQ(tmp.Lies(u"c.txt"), "a");

  // The move must not replace anything: both files stay, and a folder's name counts as taken for a
  // file as well.
  EXPECT_EQ(Datei().MoveEintrag(p + u"c.txt", p + u"b.txt").Fehler(), WinFehler::AlreadyExists)
      << "a taken name is refused";
  EXPECT_EQ(tmp.Lies(u"b.txt"), "b");
  EXPECT_EQ(Datei().MoveEintrag(p + u"c.txt", p + u"alt").Fehler(), WinFehler::AlreadyExists);

  EXPECT_TRUE(Datei().MoveEintrag(p + u"alt", p + u"neu"));
  EXPECT_EQ(Attribute(p + u"neu", false), faDirectory);

  // Only the case changes: the name is the entry's own, so it is free.
  // (Wine reports success but keeps the old spelling.)
  EXPECT_TRUE(Datei().MoveEintrag(p + u"b.txt", p + u"B.TXT"));
  // The search uses the old spelling and still matches, as case does not count; the entry found
  // carries the spelling that is stored.
  std::vector<TVerzeichnisEintrag> liste = Liste(p + u"b.txt");
  if (!WineUnixName()) {
    EXPECT_EQ(liste.at(0).Name, u"B.TXT");
  }

  EXPECT_EQ(Datei().MoveEintrag(p + u"fehlt", p + u"x").Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Datei().MoveEintrag(p + u"c.txt", p + u"x|y").Fehler(), WinFehler::InvalidName);

  // This handle shares reading but not deletion, and a rename needs the right to delete. That is
  // why the move fails although the file is only being read.
  HANDLE offen = CreateFileW(W(p + u"c.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(Datei().MoveEintrag(p + u"c.txt", p + u"d.txt").Fehler(), WinFehler::SharingViolation)
      << "held open by another";
  CloseHandle(offen);
}

// A link to a file and a link whose target is gone. Windows moves a link
// itself and refuses a taken name. Wine would move the file the link
// points to, and would replace the link to nothing: both are refused.
TEST(Win32Verzeichnis, LinkToAFileAndDanglingLink) {
  TTempOrdner T;
  const std::u16string p = T.Pfad();
  T.Datei(u"ziel.cfg", "wichtig");
  T.Datei(u"weg.txt", "weg");
  T.Datei(u"a.txt", "a");
  // The second link needs its target while it is made; the target is deleted only afterwards,
  // which leaves the link dangling.
  if (!MacheLink(p + u"conf", p + u"ziel.cfg") || !MacheLink(p + u"b.txt", p + u"weg.txt"))
    GTEST_SKIP() << "no symbolic links here";
  ASSERT_TRUE(DeleteFileW(W(p + u"weg.txt")));
  EXPECT_EQ(Datei().MoveEintrag(p + u"a.txt", p + u"b.txt").Fehler(), WinFehler::AlreadyExists);
  EXPECT_EQ(T.Lies(u"a.txt"), "a");

  const bool bewegt = bool(Datei().MoveEintrag(p + u"conf", p + u"kon"));
  EXPECT_EQ(T.Lies(u"ziel.cfg"), "wichtig") << "the target stays where it is";
  // Moved on Windows, refused under Wine: the two values must differ. In both cases the target
  // keeps its content.
  EXPECT_NE(bewegt, bool(WineUnixName()));
  // The link gets its old name back, so that the removal at the end finds it on either system.
  if (bewegt) {
    EXPECT_TRUE(Datei().MoveEintrag(p + u"kon", p + u"conf"));
  }
  T.Datei(u"weg.txt");
  EntferneLink(p + u"conf");
  EntferneLink(p + u"b.txt");
}

// Under Wine a name that is not valid UTF-8 on disk shows as U+FFFD: such
// an entry is never renamed. On Windows U+FFFD is a character like others.
TEST(Win32Verzeichnis, ReplacementCharacterIsRefusedOnlyUnderWine) {
  TTempOrdner T;
  const std::u16string p = T.Pfad();
  // None of these entries exists, so the answer rests on the names alone.
  EXPECT_EQ(Datei().CanMoveEintrag(p + u"a\uFFFD", p + u"b\uFFFD"), !WineUnixName());
  // The character also counts in a folder above the entry. In the new name alone, as in the next
  // check, it does no harm.
  EXPECT_EQ(Datei().CanMoveEintrag(p + u"a\uFFFD\\x.txt", p + u"a\uFFFD\\y.txt"), !WineUnixName());
  EXPECT_TRUE(Datei().CanMoveEintrag(p + u"a.txt", p + u"b\uFFFD.txt"));
}

TEST(Win32Verzeichnis, Delete) {
  TTempOrdner tmp;
  tmp.Datei(u"a.txt", "a");
  EXPECT_TRUE(Datei().DeleteDatei(tmp.Pfad() + u"a.txt"));
  EXPECT_FALSE(tmp.Existiert(u"a.txt"));
  EXPECT_EQ(Datei().DeleteDatei(tmp.Pfad() + u"a.txt").Fehler(), WinFehler::FileNotFound);
}

TEST(Win32Laufwerk, DriveSizes) {
  DWORD belegt = GetLogicalDrives();
  // A failure becomes -1 and so fails the comparison with 0. In the mask of drives bit 0 is A,
  // which makes bit 25 the drive Z.
  EXPECT_GT(Datei().GetLaufwerkGroesse(u"C:\\").Oder(-1), 0);
  if (belegt & (1u << 25)) {
    EXPECT_GT(Datei().GetLaufwerkGroesse(u"Z:\\").Oder(-1), 0);
  }
  // A lone backslash means the root of the current drive.
  EXPECT_GT(Datei().GetLaufwerkGroesse(u"\\").Oder(-1), 0);
  // Looks from D to Y for the first letter without a drive and tests only that one; if all are
  // taken, this check does not run.
  for (int i = 3; i < 25; ++i) {
    if (belegt & (1u << i)) continue;
    std::u16string frei = {char16_t(u'A' + i), u':', u'\\'};
    EXPECT_FALSE(Datei().GetLaufwerkGroesse(frei)) << U8(frei);
    break;
  }
  // The ending .invalid is reserved and never resolves, so no network can supply this share.
  EXPECT_FALSE(Datei().GetLaufwerkGroesse(u"\\\\kein-server.invalid\\share\\"));
}

// --- Whole files ---------------------------------------------------------------------------

// Nobody reads a file while it is held and written; afterwards it reads as
// written.
TEST(Win32Datei, HeldFileIsReadOnlyAfterwards) {
  TTempOrdner tmp;
  std::u16string pfad = tmp.Pfad() + u"d.bin";
  auto datei = Datei().CreateDateiExklusiv(pfad, "");
  ASSERT_TRUE(datei);
  EXPECT_TRUE((*datei)->Write("abc"));
  // The explicit length keeps the null byte, so the file now holds six bytes: "abcd", a null and
  // "f".
  EXPECT_TRUE((*datei)->Write(std::string("d\0f", 3)));
  EXPECT_TRUE((*datei)->Truncate(4));
  // Truncation has to move the write position as well: the X lands at offset 4 and gives "abcdX".
  // From the old position 6 it would leave a gap of two null bytes.
  EXPECT_TRUE((*datei)->Write("X"));
  EXPECT_EQ(LiesGanz(pfad).Fehler(), WinFehler::SharingViolation) << "nobody reads while it is written";
  // Destroys the object that holds the file and thereby closes it; only then can the same read
  // succeed.
  datei->reset();
  EXPECT_EQ(LiesGanz(pfad).Oder("<fehlt>"), "abcdX");
}

TEST(Win32Datei, ReadBesideOtherReaders) {
  TTempOrdner tmp;
  tmp.Datei(u"d.txt", "inhalt");
  std::u16string pfad = tmp.Pfad() + u"d.txt";
  HANDLE leser = CreateFileW(W(pfad), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(LiesGanz(pfad).Oder("<fehlt>"), "inhalt");
  CloseHandle(leser);

  // The writer itself shares both reading and writing, so the refusal comes from the reader: the
  // backend does not accept a file that someone holds open for writing.
  HANDLE schreiber = CreateFileW(W(pfad), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(LiesGanz(pfad).Fehler(), WinFehler::SharingViolation);
  CloseHandle(schreiber);
}

}  // namespace
