// The Windows backend's own paths around a failure, made to run by putting
// other functions in the place of its system calls: a hold that only the
// lock refuses (the native program beside Wine holds the file), a move that
// Wine's hidden entries refuse, and writes that the system takes in parts.
#include "platform/win32/XoWin32Aufrufe.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"
#include "platform/XoAufrufErsatz.h"
#include "platform/XoPlatform.h"

namespace {

// What the replacements count and answer; plain globals, as a function put
// in the table captures nothing.
int Moves = 0, Writes = 0;
DWORD Antwort = 0;  // the error code that a failing replacement gives

BOOL WINAPI SperreScheitert(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
  SetLastError(Antwort);
  return FALSE;
}

BOOL WINAPI ZaehleMoves(LPCWSTR alt, LPCWSTR neu, DWORD flags) {
  ++Moves;
  return EchteWin32Aufrufe.MoveFileExW(alt, neu, flags);
}

class Win32AufrufeTest : public ::testing::Test {
 protected:
  Win32AufrufeTest() { Moves = Writes = Antwort = 0; }
  TDateiSystem& S = PlatformDatei();
  TTempOrdner T;
  const std::u16string& P = T.Pfad();
};

// A holder outside Windows' share modes answers only the lock: the hold
// is refused as held elsewhere, and lets the file go (a later hold takes
// it); the test of a hold says held. Any other refusal of the lock is the
// test's failure, not a hold.
TEST_F(Win32AufrufeTest, LockRefusedMeansHeldElsewhere) {
  T.Datei(u"log", "x");
  {
    Antwort = ERROR_LOCK_VIOLATION;
    TAufrufErsatz sperre(Win32Aufrufe, &TWin32Aufrufe::LockFileEx, SperreScheitert);
    EXPECT_EQ(S.OpenDateiExklusiv(P + u"log").Fehler(), WinFehler::SharingViolation);
    EXPECT_TRUE(S.IsDateiGehalten(P + u"log").Oder(false));
    Antwort = ERROR_NOT_SUPPORTED;
    EXPECT_EQ(S.IsDateiGehalten(P + u"log").Fehler(), WinFehler::NotSupported);
    EXPECT_EQ(S.OpenDateiExklusiv(P + u"log").Fehler(), WinFehler::NotSupported) << "not writable, not held";
  }
  auto datei = S.OpenDateiExklusiv(P + u"log");
  ASSERT_TRUE(datei) << datei.Fehler();
  EXPECT_EQ((*datei)->Lies(1000).Oder("<fehlt>"), "x");
}

int ErsetzeEx = 0, Ersetze = 0;

// The rename by handle with POSIX semantics, as exFAT or FAT answer it.
BOOL WINAPI OhnePosix(HANDLE h, FILE_INFO_BY_HANDLE_CLASS art, LPVOID info, DWORD laenge) {
  if (art == FileRenameInfoEx_) {
    ++ErsetzeEx;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (art == FileRenameInfo) ++Ersetze;
  return EchteWin32Aufrufe.SetFileInformationByHandle(h, art, info, laenge);
}

// Where the file system knows no POSIX semantics for a rename, the replace
// takes the older form, and asks no more after the first answer.
TEST_F(Win32AufrufeTest, ReplaceFallsBackWhereThePosixFormIsUnknown) {
  T.Datei(u"log", "alt");
  TAufrufErsatz ersatz(Win32Aufrufe, &TWin32Aufrufe::SetFileInformationByHandle, OhnePosix);
  ErsetzeEx = Ersetze = 0;
  auto datei = S.CreateDateiExklusiv(P + u"neu", "neu");
  ASSERT_TRUE(datei);
  EXPECT_TRUE((*datei)->Ersetze(P + u"log"));
  EXPECT_TRUE((*datei)->Ersetze(P + u"log2"));
  EXPECT_EQ(ErsetzeEx, 1);
  EXPECT_EQ(Ersetze, 2);
  datei->reset();
  EXPECT_EQ(T.Lies(u"log2"), "neu");
  EXPECT_FALSE(T.Existiert(u"log"));
}

// An open refused as shared is a hold; any other refusal keeps its code.
TEST_F(Win32AufrufeTest, OpenRefusedGivesHeldOrItsCode) {
  T.Datei(u"log", "x");
  const struct {
    DWORD antwort;
    bool gehalten;
    uint32_t code;
  } faelle[] = {
      {ERROR_SHARING_VIOLATION, true, 0},
      {ERROR_ACCESS_DENIED, false, WinFehler::AccessDenied},
      {ERROR_TOO_MANY_OPEN_FILES, false, WinFehler::TooManyOpenFiles},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.antwort);
    Antwort = f.antwort;
    TAufrufErsatz oeffnen(Win32Aufrufe, &TWin32Aufrufe::CreateFileW,
                          [](LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
                            SetLastError(Antwort);
                            return INVALID_HANDLE_VALUE;
                          });
    auto gehalten = S.IsDateiGehalten(P + u"log");
    EXPECT_EQ(gehalten.Fehler(), f.code);
    EXPECT_EQ(gehalten.Oder(false), f.gehalten);
    EXPECT_EQ(S.OpenDateiExklusiv(P + u"log").Fehler(), f.antwort);
    EXPECT_EQ(S.OpenLeseDatei(P + u"log").Fehler(), f.antwort);
  }
}

// Under Wine a link to nothing is hidden, and a move would replace it: the
// probe that creates the new name finds it, and nothing is moved. A new
// name that differs in letter case alone is the entry's own and needs no
// probe. On Windows there is no probe.
TEST_F(Win32AufrufeTest, MoveOntoAHiddenEntryIsRefusedUnderWine) {
  T.Datei(u"a.txt", "a");
  TAufrufErsatz moves(Win32Aufrufe, &TWin32Aufrufe::MoveFileExW, ZaehleMoves);
  TAufrufErsatz oeffnen(Win32Aufrufe, &TWin32Aufrufe::CreateFileW,
                        [](LPCWSTR pfad, DWORD zugriff, DWORD teilen, LPSECURITY_ATTRIBUTES sa, DWORD art, DWORD flags,
                           HANDLE vorlage) {
                          if (art != CREATE_NEW)
                            return EchteWin32Aufrufe.CreateFileW(pfad, zugriff, teilen, sa, art, flags, vorlage);
                          SetLastError(ERROR_FILE_EXISTS);
                          return INVALID_HANDLE_VALUE;
                        });
  const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  TErgebnis verdeckt = S.MoveEintrag(P + u"a.txt", P + u"b.txt");
  if (wine) {
    EXPECT_EQ(verdeckt.Fehler(), WinFehler::AlreadyExists);
    EXPECT_EQ(Moves, 0);
    EXPECT_EQ(T.Baum(), std::vector<std::u16string>{u"a.txt"});
  } else {
    EXPECT_TRUE(verdeckt);
  }
  const std::u16string name = wine ? u"a.txt" : u"b.txt";
  Moves = 0;
  EXPECT_TRUE(S.MoveEintrag(P + name, P + u"A.TXT"));
  EXPECT_EQ(Moves, wine ? 2 : 1);  // Wine's own would keep the old spelling: by a free name
  EXPECT_EQ(T.Baum(), std::vector<std::u16string>{u"A.TXT"});
}

// The move's own refusal passes through with its code, and nothing moves:
// never a copy to another volume.
TEST_F(Win32AufrufeTest, MoveRefusedKeepsItsCode) {
  T.Datei(u"a.txt", "a");
  for (DWORD antwort : {DWORD(ERROR_NOT_SAME_DEVICE), DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_SHARING_VIOLATION)}) {
    SCOPED_TRACE(antwort);
    Antwort = antwort;
    TAufrufErsatz move(Win32Aufrufe, &TWin32Aufrufe::MoveFileExW, [](LPCWSTR, LPCWSTR, DWORD) -> BOOL {
      SetLastError(Antwort);
      return FALSE;
    });
    EXPECT_EQ(S.MoveEintrag(P + u"a.txt", P + u"b.txt").Fehler(), antwort);
  }
  EXPECT_EQ(T.Baum(), std::vector<std::u16string>{u"a.txt"});
}

// One byte at a time.
BOOL WINAPI Stueckweise(HANDLE h, LPCVOID daten, DWORD anzahl, LPDWORD geschrieben, LPOVERLAPPED ov) {
  ++Writes;
  return EchteWin32Aufrufe.WriteFile(h, daten, anzahl ? 1 : 0, geschrieben, ov);
}

// The held file and the console write every byte in order, however the
// system takes them; a write that takes nothing is a write fault.
TEST_F(Win32AufrufeTest, WritesGoOnAfterParts) {
  auto datei = S.CreateDateiExklusiv(P + u"log", "");
  ASSERT_TRUE(datei);
  HANDLE aus = CreateFileW(reinterpret_cast<const wchar_t*>((P + u"aus.txt").c_str()), GENERIC_WRITE,
                           FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(aus, INVALID_HANDLE_VALUE);
  const HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
  {
    TAufrufErsatz stueckweise(Win32Aufrufe, &TWin32Aufrufe::WriteFile, Stueckweise);
    EXPECT_TRUE((*datei)->Write(std::string("ab\0c", 4)));
    SetStdHandle(STD_OUTPUT_HANDLE, aus);
    EXPECT_TRUE(PlatformKonsole().WriteAusgabe(u"xyz"));
    SetStdHandle(STD_OUTPUT_HANDLE, standard);
  }
  CloseHandle(aus);
  EXPECT_EQ(Writes, 7);
  EXPECT_EQ((*datei)->Lies(1000).Oder("<fehlt>"), std::string("ab\0c", 4));
  EXPECT_EQ(T.Lies(u"aus.txt"), "xyz");
  TAufrufErsatz nichts(Win32Aufrufe, &TWin32Aufrufe::WriteFile,
                       [](HANDLE, LPCVOID, DWORD, LPDWORD geschrieben, LPOVERLAPPED) -> BOOL {
                         *geschrieben = 0;
                         return TRUE;
                       });
  EXPECT_EQ((*datei)->Write("x").Fehler(), WinFehler::WriteFault);
}

}  // namespace
