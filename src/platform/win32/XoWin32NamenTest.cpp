// The rename step and the walk on the Windows backend, with names that a
// plain path does not reach: device names and names ending in "." or " ".
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "rename/XoLogdatei.h"
#include "rename/XoRename.h"
#include "rename/XoScan.h"
#include "replace/XoNeuerName.h"
#include "replace/XoTextDatei.h"
#include "system/XoHilfen.h"
#include "system/XoLaufdaten.h"

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// --- Names that a plain path does not reach ---------------------------------------------------
// Such entries are made and looked at in the "\\?\" form, which takes every
// name literally.

std::u16string Lang(const std::u16string& pfad) { return u"\\\\?\\" + pfad; }

bool IsDatei(const std::u16string& pfad) {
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

// Rename runs on the platform's own file system, in a temp folder of their
// own, with a recorded console.
class Win32Namen : public ::testing::Test {
 protected:
  Win32Namen() {
    E.Bereich = BereichDateien | BereichOrdner;
    E.Logdatei = L.Pfad() + u"r.log";
    E.Listendatei = L.Pfad() + u"liste.dat";
  }
  ~Win32Namen() override { Leere(T.Pfad()); }

  // One run with these pairs; true when it wrote its log.
  bool Lauf(TStringList paare, const std::function<void(TRenameLauf&)>& tu) {
    TNamensBauer bauer(std::move(paare), E.GrossKlein);
    TRenameLog log(PlatformDatei(), E.Logdatei);
    TRenameLauf lauf{PlatformDatei(), E, bauer, log, Z};
    tu(lauf);
    return log.Zustand() != TLogZustand::Alte;
  }
  TStringList LogZeilen() const { return SplitZeilen(LoadTextDatei(PlatformDatei(), E.Logdatei)); }

  TTempOrdner T, L;  // the entries, and the log written ahead beside them
  TTestKonsole Konsole;
  TEinstellungen E;
  TZaehler Z;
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
      Konsole.Ausgabe.clear();
      const std::u16string ordner = langform ? Lang(T.Pfad()) : T.Pfad();
      const bool geschrieben =
          Lauf({u"quelle", f.Neu}, [&](TRenameLauf& l) { RenameEintrag(l, ordner, u"quelle", false); });
      if (f.Erlaubt) {
        ASSERT_TRUE(geschrieben);
        EXPECT_EQ(LogZeilen(), (TStringList{ordner + u"quelle\t" + ordner + f.Neu}));
        EXPECT_TRUE(IsDatei(T.Pfad() + f.Neu));
        EXPECT_EQ(Inhalt(T.Pfad() + f.Neu), "inhalt");
      } else {
        EXPECT_FALSE(geschrieben);
        EXPECT_NE(Konsole.Ausgabe.find(u"konnte nicht in \"" + f.Neu + u"\" umbenannt werden"),
                  std::u16string::npos)
            << U8(Konsole.Ausgabe);
        EXPECT_EQ(Inhalt(T.Pfad() + u"quelle"), "inhalt");
        EXPECT_TRUE(IsDatei(T.Pfad() + u"quelle"));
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
    auto a = PlatformDatei().GetAttribute(pfad, false);
    return a && (*a & faDirectory) != 0;
  };
  EXPECT_TRUE(istOrdner(p + u"cc."));
  EXPECT_FALSE(istOrdner(p + u"cc"));
  EXPECT_FALSE(istOrdner(p + u"sp "));
  EXPECT_FALSE(istOrdner(p + u"CON"));

  E.Indatei = p + u"*.*";
  E.Unterordner = true;
  Lauf({u"cc", u"Q", u"CON", u"KON"}, [&](TRenameLauf& l) { ScanOrdnerRekursiv(l, p); });
  TStringList log = LogZeilen();
  std::sort(log.begin(), log.end());  // files in the system's listing order
  EXPECT_EQ(log, (TStringList{p + u"CON\t" + p + u"KON", p + u"cc\t" + p + u"Q",
                              p + u"cc.\\cc.txt\t" + p + u"cc.\\Q.txt"}))
      << U8(Konsole.Ausgabe);
  EXPECT_EQ(Z.AnzahlDateien, 3);
  EXPECT_EQ(Z.AnzahlOrdner, 0);
  EXPECT_NE(Konsole.Ausgabe.find(u"konnte nicht in \"Q.\" umbenannt werden"), std::u16string::npos);
  EXPECT_EQ(Inhalt(p + u"Q"), "datei cc");
  EXPECT_EQ(Inhalt(p + u"KON"), "con");
  EXPECT_EQ(Inhalt(p + u"sp "), "leer");
  EXPECT_EQ(Inhalt(p + u"cc.\\Q.txt"), "innen");
  EXPECT_TRUE(GetFileAttributesW(W(Lang(p + u"cc."))) & FILE_ATTRIBUTE_DIRECTORY);

  // Moved back as the undo does, by the paths of the log.
  EXPECT_TRUE(PlatformDatei().MoveEintrag(p + u"KON", p + u"CON"));
  EXPECT_EQ(Inhalt(p + u"CON"), "con");
}

}  // namespace
