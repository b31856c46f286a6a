// The Windows backend as machines in the field use it: the extended path
// form taken literally, folders deeper than the plain form reaches, a log
// or a file held by another program for a while, the previous log's flags,
// a rename in letter case alone, and keys typed during a run.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>

#include "XoFakeSystem.h"
#include "XoTestHilfen.h"
#include "konsole/XoKonsole.h"
#include "platform/XoAufrufErsatz.h"
#include "platform/XoPlatform.h"
#include "platform/win32/XoWin32Aufrufe.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"
#include "rename/XoUndo.h"
#include "replace/XoNeuerName.h"
#include "replace/XoTextDatei.h"
#include "system/XoHilfen.h"
#include "system/XoLaufdaten.h"

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string Lang(const std::u16string& pfad) { return u"\\\\?\\" + pfad; }

void LegeDateiAn(const std::u16string& pfad, const std::string& inhalt = "x") {
  HANDLE h = CreateFileW(W(Lang(pfad)), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << U8(pfad) << " " << GetLastError();
  DWORD n = 0;
  WriteFile(h, inhalt.data(), DWORD(inhalt.size()), &n, nullptr);
  CloseHandle(h);
}

bool Da(const std::u16string& pfad) { return GetFileAttributesW(W(Lang(pfad))) != INVALID_FILE_ATTRIBUTES; }

// The names in a folder as the system lists them.
std::vector<std::u16string> Namen(const std::u16string& ordner) {
  std::vector<std::u16string> namen;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(W(Lang(ordner) + u"*"), &d);
  if (h == INVALID_HANDLE_VALUE) return namen;
  do {
    std::u16string name = reinterpret_cast<const char16_t*>(d.cFileName);
    if (name != u"." && name != u"..") namen.push_back(name);
  } while (FindNextFileW(h, &d));
  FindClose(h);
  std::sort(namen.begin(), namen.end());
  return namen;
}

// Everything below a folder, by the extended form (the temp folder's own
// clean-up goes by plain paths, which a deep tree is beyond).
void Leere(const std::u16string& ordner) {
  for (const auto& name : Namen(ordner)) {
    const std::u16string pfad = ordner + name;
    SetFileAttributesW(W(Lang(pfad)), FILE_ATTRIBUTE_NORMAL);
    if (GetFileAttributesW(W(Lang(pfad))) & FILE_ATTRIBUTE_DIRECTORY) {
      Leere(pfad + u"\\");
      RemoveDirectoryW(W(Lang(pfad)));
    } else {
      DeleteFileW(W(Lang(pfad)));
    }
  }
}

// Rename runs on the platform's file system, with a recorded console and
// the fake process, whose pauses pass at once and are added up.
class Win32Feld : public ::testing::Test {
 protected:
  Win32Feld() {
    E.Bereich = BereichDateien | BereichOrdner;
    E.Logdatei = L.Pfad() + u"r.log";
  }
  ~Win32Feld() override {
    Leere(T.Pfad());
    Leere(L.Pfad());
  }

  void Lauf(TStringList paare, const std::function<void(TRenameLauf&)>& tu) {
    TNamensBauer bauer(std::move(paare), E.GrossKlein);
    TRenameLog log(PlatformDatei(), E.Logdatei);
    TRenameLauf lauf{PlatformDatei(), E, bauer, log, Z};
    tu(lauf);
    Konsole.Ausgabe.clear();
    SaveLogdatei(log, E.Logdatei);
  }

  TTempOrdner T, L;
  TTestKonsole Konsole;
  TEinstellungen E;
  TZaehler Z;
};

// "\\?\...\sub.\*" works on "sub.", never on "sub" beside it; no ".." in
// such a path is resolved.
TEST_F(Win32Feld, ExtendedFormNamesExactlyWhatItSays) {
  const std::u16string p = T.Pfad();
  ASSERT_TRUE(CreateDirectoryW(W(Lang(p + u"sub")), nullptr));
  ASSERT_TRUE(CreateDirectoryW(W(Lang(p + u"sub.")), nullptr));
  LegeDateiAn(p + u"sub\\a_x.txt");
  LegeDateiAn(p + u"sub.\\a_x.txt");
  for (const std::u16string& pfad : {Lang(p + u"sub.\\*"), Lang(p + u"sub\\..\\sub.\\*"), Lang(p + u"x. \\")}) {
    EXPECT_EQ(U8(PlatformDatei().GetFullPath(pfad).Oder(u"<fehlt>")), U8(pfad));
  }
  E.Indatei = Lang(p + u"sub.\\*");
  Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) { ScanOrdner(l, Lang(p + u"sub.\\")); });
  EXPECT_EQ(Namen(p + u"sub.\\"), (std::vector<std::u16string>{u"a_y.txt"}));
  EXPECT_EQ(Namen(p + u"sub\\"), (std::vector<std::u16string>{u"a_x.txt"}));
  EXPECT_EQ(Z.AnzahlDateien, 1);
}

// A tree whose paths go past 300 characters: with /V every folder is
// entered and every entry renamed, and the undo gives every name back.
TEST_F(Win32Feld, DeepTreeIsWalkedAndUndone) {
  std::u16string ordner = T.Pfad();
  std::vector<std::u16string> ordnerListe;
  for (int i = 0; ordner.size() < 330; ++i) {
    ordner += u"ordner_x_" + std::u16string(30, char16_t(u'a' + i)) + u"\\";
    ASSERT_TRUE(CreateDirectoryW(W(Lang(ordner)), nullptr)) << GetLastError();
    LegeDateiAn(ordner + u"d_x.txt");
    ordnerListe.push_back(ordner);
  }
  E.Indatei = T.Pfad() + u"*.*";
  E.Unterordner = true;
  Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) { ScanOrdnerRekursiv(l, T.Pfad()); });
  EXPECT_EQ(Z.AnzahlDateien, int(ordnerListe.size())) << U8(Konsole.Ausgabe);
  EXPECT_EQ(Z.AnzahlOrdner, int(ordnerListe.size()));
  EXPECT_EQ(Z.Fehlgeschlagen, 0);
  std::u16string neu = T.Pfad();
  for (size_t i = 0; i < ordnerListe.size(); ++i) {
    neu += u"ordner_y_" + std::u16string(30, char16_t(u'a' + i)) + u"\\";
    EXPECT_TRUE(Da(neu + u"d_y.txt")) << U8(neu);
  }
  TZaehler zurueck;
  UndoUmbenennung(PlatformDatei(), E.Logdatei, zurueck);
  EXPECT_EQ(zurueck.AnzahlDateien + zurueck.AnzahlOrdner, 2 * int(ordnerListe.size()));
  for (const auto& o : ordnerListe) EXPECT_TRUE(Da(o + u"d_x.txt")) << U8(o);
}

// The previous log's read-only and hidden flags stay with the log that
// takes its place, and the run's lines go on into it.
TEST_F(Win32Feld, TheLogKeepsThePreviousLogsFlags) {
  LegeDateiAn(L.Pfad() + u"r.log", "alt");
  const DWORD flags = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  ASSERT_TRUE(SetFileAttributesW(W(E.Logdatei), flags));
  const DWORD gesetzt = GetFileAttributesW(W(E.Logdatei)) & flags;  // Wine may keep "hidden" nowhere
  ASSERT_TRUE(gesetzt & FILE_ATTRIBUTE_READONLY);
  T.Datei(u"a_x.txt");
  T.Datei(u"b_x.txt");
  Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) {
    RenameEintrag(l, T.Pfad(), u"a_x.txt", false);
    RenameEintrag(l, T.Pfad(), u"b_x.txt", false);
  });
  EXPECT_EQ(Konsole.Ausgabe, Format(u"Speichere Logdatei \"%s\"...OK.\r\n", {E.Logdatei}));
  EXPECT_EQ(GetFileAttributesW(W(E.Logdatei)) & flags, gesetzt);
  EXPECT_EQ(SplitZeilen(LoadTextDatei(PlatformDatei(), E.Logdatei)).size(), 2u);
  EXPECT_TRUE(T.Existiert(u"b_y.txt"));
}

// The previous log open in another program: with sharing for deletion (an
// indexer) and without (an editor). A hold that lasts ends in a message
// that names it, after the replace's pauses; the run renames nothing.
TEST_F(Win32Feld, ALogHeldByAnotherProgram) {
  struct TFall {
    const char* Name;
    DWORD Teilen;
  };
  const TFall faelle[] = {{"without sharing for deletion", FILE_SHARE_READ | FILE_SHARE_WRITE},
                          {"with sharing for deletion", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    Leere(T.Pfad());
    Leere(L.Pfad());
    LegeDateiAn(E.Logdatei, "alt");
    T.Datei(u"a_x.txt");
    HANDLE anderer = CreateFileW(W(E.Logdatei), GENERIC_READ, f.Teilen, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(anderer, INVALID_HANDLE_VALUE);
    TFakeProzess prozess;
    Z = {};
    Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) { RenameEintrag(l, T.Pfad(), u"a_x.txt", false); });
    CloseHandle(anderer);
    if (T.Existiert(u"a_y.txt")) {
      // Windows' POSIX semantics replace a file open with sharing for
      // deletion; the other one is still read where it was opened.
      EXPECT_EQ(f.Teilen & FILE_SHARE_DELETE, DWORD(FILE_SHARE_DELETE));
      EXPECT_EQ(SplitZeilen(LoadTextDatei(PlatformDatei(), E.Logdatei)).size(), 1u);
      continue;
    }
    EXPECT_EQ(Konsole.Ausgabe, Format(u"Speichere Logdatei \"%s\"...<BEEP>Fehler!\r\n"
                                      u"Die Logdatei \"%s\" wird von einem anderen Programm benutzt!\r\n",
                                      {E.Logdatei, E.Logdatei}));
    EXPECT_GE(prozess.Gewartet, 2000u);
    EXPECT_TRUE(T.Existiert(u"a_x.txt"));
    EXPECT_EQ(T.Lies(u"a_x.txt"), "");
    EXPECT_EQ(Z.AnzahlDateien, 0);
  }
}

// A file that another program holds for half a second (a virus scanner, a
// thumbnail): renamed after the pauses. One held throughout: the message.
TEST_F(Win32Feld, AFileHeldForAWhileIsRenamedAfterThePause) {
  struct TFall {
    const char* Name;
    int HaltMs;  // -1: throughout
    bool Umbenannt;
  };
  const TFall faelle[] = {{"held half a second", 500, true}, {"held throughout", -1, false}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    Leere(T.Pfad());
    Leere(L.Pfad());
    LegeDateiAn(T.Pfad() + u"a_x.txt");
    HANDLE halter = CreateFileW(W(T.Pfad() + u"a_x.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(halter, INVALID_HANDLE_VALUE);
    std::thread loslassen;
    if (f.HaltMs >= 0)
      loslassen = std::thread([halter, ms = f.HaltMs] {
        Sleep(DWORD(ms));
        CloseHandle(halter);
      });
    Konsole.EingabeIstKonsole = true;
    Konsole.Ereignisse = {TTestKonsole::TasteUnten(u'j')};
    Z = {};
    Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) { RenameEintrag(l, T.Pfad(), u"a_x.txt", false); });
    if (loslassen.joinable()) loslassen.join();
    else CloseHandle(halter);
    EXPECT_EQ(T.Existiert(u"a_y.txt"), f.Umbenannt);
    EXPECT_EQ(Z.AnzahlDateien, f.Umbenannt ? 1 : 0);
    EXPECT_EQ(Konsole.Ereignisse.empty(), !f.Umbenannt) << "the key wait after the message";
    EXPECT_EQ(Z.LetzterFehler, f.Umbenannt ? 0u : uint32_t(WinFehler::SharingViolation));
  }
}

// "abc.txt" to "ABc.txt": the entry gets the new spelling, unnumbered (Wine's
// own move answers success and keeps the old one).
TEST_F(Win32Feld, ACaseOnlyRenameChangesTheSpelling) {
  T.Datei(u"abc.txt", "abc");
  T.Datei(u"abd.txt", "abd");
  T.Datei(u"ABE.txt", "ABE");
  E.Indatei = T.Pfad() + u"*.*";
  Lauf({u"ab", u"AB"}, [&](TRenameLauf& l) { ScanOrdner(l, T.Pfad()); });
  EXPECT_EQ(Namen(T.Pfad()), (std::vector<std::u16string>{u"ABE.txt", u"ABc.txt", u"ABd.txt"}));
  EXPECT_EQ(Z.AnzahlDateien, 2);
  EXPECT_EQ(T.Lies(u"ABc.txt"), "abc");
  // Another file of that name, in any case, is not the entry itself.
  T.Datei(u"abf.txt", "abf");
  EXPECT_EQ(PlatformDatei().MoveEintrag(T.Pfad() + u"abf.txt", T.Pfad() + u"ABC.txt").Fehler(),
            WinFehler::AlreadyExists);
}

// What the backend asks the system, counted through its table of calls:
// the paths whose flags it reads, its creates of a new entry in the test's
// folder (the probe for what Wine hides), every open, and its moves.
struct TZaehlung {
  static inline std::u16string Ordner;
  static inline std::vector<std::u16string> Flags;
  static inline int Proben = 0, Oeffnen = 0, Moves = 0;

  static DWORD WINAPI LiesFlags(LPCWSTR pfad) {
    Flags.emplace_back(reinterpret_cast<const char16_t*>(pfad));
    return EchteWin32Aufrufe.GetFileAttributesW(pfad);
  }
  static HANDLE WINAPI Oeffne(LPCWSTR pfad, DWORD zugriff, DWORD teilen, LPSECURITY_ATTRIBUTES sa, DWORD art,
                              DWORD flags, HANDLE vorlage) {
    ++Oeffnen;
    if (art == CREATE_NEW && std::u16string_view(reinterpret_cast<const char16_t*>(pfad)).starts_with(Ordner))
      ++Proben;
    return EchteWin32Aufrufe.CreateFileW(pfad, zugriff, teilen, sa, art, flags, vorlage);
  }
  static BOOL WINAPI Move(LPCWSTR alt, LPCWSTR neu, DWORD flags) {
    ++Moves;
    return EchteWin32Aufrufe.MoveFileExW(alt, neu, flags);
  }

  explicit TZaehlung(const std::u16string& ordner) {
    Ordner = ordner;
    Flags.clear();
    Proben = Oeffnen = Moves = 0;
  }
  // The names in the folder whose flags were read, but for the old names.
  std::vector<std::u16string> NeueNamen(const std::function<bool(const std::u16string&)>& alt) const {
    std::vector<std::u16string> namen;
    for (const auto& p : Flags)
      if (p.size() > Ordner.size() && p.starts_with(Ordner) && !alt(p.substr(Ordner.size())))
        namen.push_back(p.substr(Ordner.size()));
    return namen;
  }

  TAufrufErsatz<TWin32Aufrufe, decltype(&::GetFileAttributesW)> FFlags{
      Win32Aufrufe, &TWin32Aufrufe::GetFileAttributesW, LiesFlags};
  TAufrufErsatz<TWin32Aufrufe, decltype(&::CreateFileW)> FOeffnen{Win32Aufrufe, &TWin32Aufrufe::CreateFileW, Oeffne};
  TAufrufErsatz<TWin32Aufrufe, decltype(&::MoveFileExW)> FMoves{Win32Aufrufe, &TWin32Aufrufe::MoveFileExW, Move};
};

bool IsWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The walk lets the move answer whether a new name is free: it reads the
// flags of no new name before the move, only of one that the move refused.
// Under Wine the probe for what Wine hides answers for every entry (one per
// name tried, and a name it finds taken costs no move); on Windows there is
// no probe.
TEST_F(Win32Feld, TheMoveAloneAnswersWhetherANewNameIsFree) {
  const int n = 200;
  for (int i = 0; i < n; ++i) LegeDateiAn(T.Pfad() + u"d" + IntToStr(i) + u"_x.txt");
  LegeDateiAn(T.Pfad() + u"d7_y.txt", "schon da");
  E.Indatei = T.Pfad() + u"*.*";
  TZaehlung z(T.Pfad());
  Lauf({u"_x", u"_y"}, [&](TRenameLauf& l) { ScanOrdner(l, T.Pfad()); });
  EXPECT_EQ(Z.AnzahlDateien, n);
  EXPECT_EQ(Z.Fehlgeschlagen, 0);
  EXPECT_EQ(T.Lies(u"d7_y(1).txt"), "x");
  EXPECT_EQ(T.Lies(u"d7_y.txt"), "schon da");
  EXPECT_EQ(z.NeueNamen([](const std::u16string& name) { return name.ends_with(u"_x.txt"); }),
            std::vector<std::u16string>{u"d7_y.txt"});
  EXPECT_EQ(TZaehlung::Proben, IsWine() ? n + 1 : 0);
  EXPECT_EQ(TZaehlung::Moves, IsWine() ? n : n + 1);
  std::printf("per entry: %.2f flag reads, %.2f opens, %.2f moves\n", double(TZaehlung::Flags.size()) / n,
              double(TZaehlung::Oeffnen) / n, double(TZaehlung::Moves) / n);
}

// On the real system, in one folder, in a fixed order: the walk's knowledge
// of taken names holds every spelling of a name, and only the names that a
// move refused are asked for.
TEST_F(Win32Feld, NumberingKnowsNamesInEveryLetterCase) {
  for (const char16_t* name : {u"A.TXT", u"c.txt", u"q", u"X", u"y", u"j.txt", u"k.txt"})
    LegeDateiAn(T.Pfad() + name, U8(name));
  E.GrossKlein = true;
  const std::pair<std::u16string, std::u16string> schritte[] = {
      {u"c.txt", u"a(1).txt"},  // taken in another spelling
      {u"q", u"x(1)"},
      {u"X", u"Z"},             // moves away ...
      {u"y", u"x"},             // ... and frees the name in every spelling
      {u"j.txt", u"K(1).txt"},  // taken by k.txt
      {u"k.txt", u"K.txt"},     // its own name, known taken, in another spelling
  };
  TZaehlung z(T.Pfad());
  TBelegteNamen belegt(PlatformDatei().IsNamenGenau());
  Lauf({u"c", u"a", u"q", u"x", u"X", u"Z", u"y", u"x", u"j", u"K", u"k", u"K"}, [&](TRenameLauf& l) {
    for (const auto& [alt, neu] : schritte) {
      SCOPED_TRACE(U8(alt));
      EXPECT_EQ(U8(RenameEintrag(l, T.Pfad(), alt, false, int64_t(FILE_ATTRIBUTE_ARCHIVE), &belegt)), U8(neu));
    }
  });
  EXPECT_EQ(Namen(T.Pfad()),
            (std::vector<std::u16string>{u"A.TXT", u"K(1).txt", u"K.txt", u"Z", u"a(1).txt", u"x", u"x(1)"}));
  EXPECT_EQ(T.Lies(u"K.txt"), "k.txt");
  EXPECT_EQ(T.Lies(u"x"), "y");
  const std::u16string alte[] = {u"c.txt", u"q", u"X", u"y", u"j.txt", u"k.txt"};
  EXPECT_EQ(z.NeueNamen([&](const std::u16string& name) { return std::ranges::count(alte, name) > 0; }),
            (std::vector<std::u16string>{u"a.txt", u"x", u"K.txt"}));
}

// The walk's look for Esc takes the Esc events and leaves every other key
// in the console's input, in its order.
TEST(Win32Konsole, TheEscPollLeavesOtherKeys) {
  HANDLE ein = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (ein == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console input";
  HANDLE alt = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, ein);
  FlushConsoleInputBuffer(ein);
  auto taste = [](WORD vk, wchar_t c, bool unten) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = unten;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = c;
    return r;
  };
  INPUT_RECORD vorher[] = {taste('A', L'a', true), taste('A', L'a', false), taste(VK_ESCAPE, 27, true),
                           taste('B', L'b', true), taste(VK_ESCAPE, 27, false)};
  DWORD n = 0;
  ASSERT_TRUE(WriteConsoleInputW(ein, vorher, 5, &n));
  EXPECT_TRUE(PlatformKonsole().NimmEsc().Oder(false));
  INPUT_RECORD rest[8];
  DWORD gelesen = 0;
  ASSERT_TRUE(PeekConsoleInputW(ein, rest, 8, &gelesen));
  ASSERT_EQ(gelesen, 3u);
  EXPECT_EQ(rest[0].Event.KeyEvent.uChar.UnicodeChar, L'a');
  EXPECT_TRUE(rest[0].Event.KeyEvent.bKeyDown);
  EXPECT_FALSE(rest[1].Event.KeyEvent.bKeyDown);
  EXPECT_EQ(rest[2].Event.KeyEvent.uChar.UnicodeChar, L'b');
  EXPECT_FALSE(PlatformKonsole().NimmEsc().Oder(true)) << "no Esc: nothing taken";
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(ein, &gelesen));
  EXPECT_EQ(gelesen, 3u);
  FlushConsoleInputBuffer(ein);
  SetStdHandle(STD_INPUT_HANDLE, alt);
  CloseHandle(ein);
}

}  // namespace
