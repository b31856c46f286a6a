// The POSIX backend's own paths around a failure, made to run by putting
// other functions in the place of its system calls: the move on a file
// system without RENAME_NOREPLACE, the hold of a file that another run
// replaces between the open and the lock, and the writes that the system
// takes in parts.
#include "platform/posix/XoPosixAufrufe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "XoTestHilfen.h"
#include "platform/XoAufrufErsatz.h"
#include "platform/XoPlatform.h"
#include "platform/posix/XoPosixTestHilfen.h"

namespace fs = std::filesystem;

namespace {

// What the replacements count and need; plain globals, as a function put in
// the table captures nothing.
int Renames = 0, Opens = 0, Sperren = 0, Writes = 0;
int Fehlernummer = 0;        // the errno that a failing replacement gives
std::string Gehalten;        // the native path that OpenDateiExklusiv holds
int Ersetzungen = 0;         // how many times the file there is replaced before its lock

int Scheitert(int fehler) {
  errno = fehler;
  return -1;
}

class PosixAufrufeTest : public ::testing::Test {
 protected:
  PosixAufrufeTest() { Renames = Opens = Sperren = Writes = Fehlernummer = Ersetzungen = 0; }

  TDateiSystem& S = PlatformDatei();
  TTempOrdner T;
  const std::u16string& P = T.Pfad();

  // Every rename counted, then made.
  TAufrufErsatz<TPosixAufrufe, int (*)(const char*, const char*)> ZaehleRenames{
      PosixAufrufe, &TPosixAufrufe::Rename, [](const char* alt, const char* neu) {
        ++Renames;
        return EchtePosixAufrufe.Rename(alt, neu);
      }};
};

// --- The move where the file system refuses RENAME_NOREPLACE ------------------------

// Some file systems (and old kernels) answer renameat2's flag with EINVAL
// or ENOSYS. The move then looks for the new name itself and renames only
// when it is free: a taken name, a link to nothing included, is refused
// without a rename, and a missing source or folder keeps its code.
TEST_F(PosixAufrufeTest, MoveWithoutNoReplaceFallsBackToRenameOnlyForAFreeName) {
  for (int fehler : {EINVAL, ENOSYS}) {
    SCOPED_TRACE(fehler);
    const std::u16string o = u"fall" + std::u16string(1, char16_t(u'0' + fehler % 10)) + u"\\";
    const std::u16string q = P + o;
    T.Ordner(o);
    T.Datei(o + u"a.txt", "a");
    T.Datei(o + u"b.txt", "b");
    T.Ordner(o + u"ordner");
    fs::create_symlink(T.Nativ(o + u"fehlt"), T.Nativ(o + u"tot"));
    Fehlernummer = fehler;
    Renames = 0;
    TAufrufErsatz ohneFlag(PosixAufrufe, &TPosixAufrufe::Renameat2,
                           [](int, const char*, int, const char*, unsigned) { return Scheitert(Fehlernummer); });
    auto code = [&](const char16_t* alt, const char16_t* neu) { return S.MoveEintrag(q + alt, q + neu).Fehler(); };
    const auto vorher = T.Baum();
    EXPECT_EQ(code(u"a.txt", u"b.txt"), WinFehler::AlreadyExists);
    EXPECT_EQ(code(u"a.txt", u"ordner"), WinFehler::AlreadyExists);
    EXPECT_EQ(code(u"a.txt", u"tot"), WinFehler::AlreadyExists);
    EXPECT_EQ(code(u"fehlt.txt", u"c.txt"), WinFehler::FileNotFound);
    EXPECT_EQ(code(u"a.txt", u"fehlt\\c.txt"), WinFehler::PathNotFound);
    EXPECT_EQ(T.Baum(), vorher);
    EXPECT_EQ(T.Lies(o + u"b.txt"), "b");
    EXPECT_EQ(Renames, 2);  // only for the missing source and folder, which the rename itself finds

    EXPECT_TRUE(S.MoveEintrag(q + u"a.txt", q + u"c.txt"));
    EXPECT_EQ(Renames, 3);
    EXPECT_EQ(T.Lies(o + u"c.txt"), "a");
    EXPECT_FALSE(T.Existiert(o + u"a.txt"));
  }
}

// The fallback's move tells the open folder as the real one does: a path
// through a folder moved away reaches nothing.
TEST_F(PosixAufrufeTest, MoveByTheFallbackClosesTheOpenFolder) {
  T.Ordner(u"a");
  T.Datei(u"a\\f.txt", "f");
  TAufrufErsatz ohneFlag(PosixAufrufe, &TPosixAufrufe::Renameat2,
                         [](int, const char*, int, const char*, unsigned) { return Scheitert(EINVAL); });
  ASSERT_TRUE(S.GetAttribute(P + u"a\\f.txt", false));  // a is open now
  ASSERT_TRUE(S.MoveEintrag(P + u"a", P + u"z"));
  T.Ordner(u"a");
  EXPECT_EQ(S.GetAttribute(P + u"a\\f.txt", false).Fehler(), WinFehler::FileNotFound);
  EXPECT_TRUE(S.GetAttribute(P + u"z\\f.txt", false));
}

// Any other refusal is the answer: a move across file systems is never
// made as a copy, nor tried again by rename.
TEST_F(PosixAufrufeTest, MoveRefusedForAnotherReasonIsNotTriedAgain) {
  T.Datei(u"a.txt", "a");
  const struct {
    int fehler;
    uint32_t code;
  } faelle[] = {{EXDEV, WinFehler::NotSameDevice}, {EACCES, WinFehler::AccessDenied}, {EBUSY, WinFehler::SharingViolation}};
  for (auto& f : faelle) {
    SCOPED_TRACE(f.fehler);
    Fehlernummer = f.fehler;
    TAufrufErsatz gescheitert(PosixAufrufe, &TPosixAufrufe::Renameat2,
                              [](int, const char*, int, const char*, unsigned) { return Scheitert(Fehlernummer); });
    EXPECT_EQ(S.MoveEintrag(P + u"a.txt", P + u"b.txt").Fehler(), f.code);
  }
  EXPECT_EQ(Renames, 0);
  EXPECT_EQ(T.Baum(), std::vector<std::u16string>{u"a.txt"});
}

// --- The hold of a file that another run replaces ----------------------------------------

// Puts a new file with the content "neu" in the place of the held path, as
// another run's replace of its log does, before the lock is taken;
// Ersetzungen times, then the lock goes through.
int SperreNachErsetzung(int fd, int befehl, struct flock* sperre) {
  ++Sperren;
  if (Ersetzungen > 0) {
    --Ersetzungen;
    const std::string neu = Gehalten + ".anderer";
    std::ofstream(neu, std::ios::binary) << "neu";
    EchtePosixAufrufe.Rename(neu.c_str(), Gehalten.c_str());
  }
  return EchtePosixAufrufe.Sperre(fd, befehl, sperre);
}

int ZaehleOpens(const char* pfad, int flags, mode_t modus) {
  ++Opens;
  return EchtePosixAufrufe.Open(pfad, flags, modus);
}

// The lock then holds a file no longer at the path: the open is made anew,
// and the file held is the one at the path, which the writes reach.
TEST_F(PosixAufrufeTest, HoldOfAFileReplacedBeforeItsLockOpensAnew) {
  T.Datei(u"log.neu", "alt");
  Gehalten = T.Nativ(u"log.neu").string();
  Ersetzungen = 1;
  TAufrufErsatz opens(PosixAufrufe, &TPosixAufrufe::Open, ZaehleOpens);
  TAufrufErsatz sperre(PosixAufrufe, &TPosixAufrufe::Sperre, SperreNachErsetzung);
  auto datei = S.OpenDateiExklusiv(P + u"log.neu");
  ASSERT_TRUE(datei) << datei.Fehler();
  EXPECT_EQ(Opens, 2);
  EXPECT_EQ((*datei)->Lies(1000).Oder("<fehlt>"), "neu");
  EXPECT_TRUE((*datei)->Write("+x"));
  EXPECT_TRUE(S.IsDateiGehalten(P + u"log.neu").Oder(false));
  datei->reset();
  EXPECT_EQ(T.Lies(u"log.neu"), "neu+x");
}

// A file removed between the open and the lock is missing: the hold makes
// no file.
TEST_F(PosixAufrufeTest, HoldOfAFileRemovedBeforeItsLockFindsItMissing) {
  T.Datei(u"log.neu", "alt");
  Gehalten = T.Nativ(u"log.neu").string();
  TAufrufErsatz opens(PosixAufrufe, &TPosixAufrufe::Open, ZaehleOpens);
  TAufrufErsatz sperre(PosixAufrufe, &TPosixAufrufe::Sperre, [](int fd, int befehl, struct flock* s) {
    if (Sperren++ == 0) unlink(Gehalten.c_str());
    return EchtePosixAufrufe.Sperre(fd, befehl, s);
  });
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"log.neu").Fehler(), WinFehler::FileNotFound);
  EXPECT_EQ(Opens, 1);
  EXPECT_FALSE(fs::exists(T.Nativ(u"log.neu")));
}

// Replaced at every try: after ten the hold gives up as against a holder,
// and holds nothing.
TEST_F(PosixAufrufeTest, HoldGivesUpAfterTenReplacements) {
  T.Datei(u"log.neu", "alt");
  Gehalten = T.Nativ(u"log.neu").string();
  Ersetzungen = 1000;
  TAufrufErsatz opens(PosixAufrufe, &TPosixAufrufe::Open, ZaehleOpens);
  TAufrufErsatz sperre(PosixAufrufe, &TPosixAufrufe::Sperre, SperreNachErsetzung);
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"log.neu").Fehler(), WinFehler::SharingViolation);
  EXPECT_EQ(Opens, 10);
  EXPECT_EQ(Sperren, 10);
  Ersetzungen = 0;
  EXPECT_FALSE(S.IsDateiGehalten(P + u"log.neu").Oder(true));
}

// A lock refused as taken is a sharing violation (fcntl says EAGAIN or, on
// some systems, EACCES); any other failure of the lock or of the open keeps
// its own code, for the hold and for the test of a hold alike.
TEST_F(PosixAufrufeTest, LockAndOpenFailuresGiveTheirCodes) {
  T.Datei(u"log", "x");
  const struct {
    int fehler;
    uint32_t halten, gehalten;
  } sperren[] = {
      {EAGAIN, WinFehler::SharingViolation, WinFehler::Unbekannt},
      {EACCES, WinFehler::SharingViolation, WinFehler::AccessDenied},
      {ENOLCK, WinFehler::Unbekannt, WinFehler::Unbekannt},
      {EBADF, WinFehler::InvalidHandle, WinFehler::InvalidHandle},
  };
  for (auto& f : sperren) {
    SCOPED_TRACE(f.fehler);
    Fehlernummer = f.fehler;
    TAufrufErsatz sperre(PosixAufrufe, &TPosixAufrufe::Sperre,
                         [](int, int, struct flock*) { return Scheitert(Fehlernummer); });
    EXPECT_EQ(S.OpenDateiExklusiv(P + u"log").Fehler(), f.halten);
    EXPECT_EQ(S.IsDateiGehalten(P + u"log").Fehler(), f.gehalten);
  }
  Fehlernummer = EMFILE;
  TAufrufErsatz open(PosixAufrufe, &TPosixAufrufe::Open,
                     [](const char*, int, mode_t) { return Scheitert(Fehlernummer); });
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"log").Fehler(), WinFehler::TooManyOpenFiles);
  EXPECT_EQ(S.IsDateiGehalten(P + u"log").Fehler(), WinFehler::TooManyOpenFiles);
  EXPECT_EQ(S.OpenLeseDatei(P + u"log").Fehler(), WinFehler::TooManyOpenFiles);
  EXPECT_EQ(T.Lies(u"log"), "x");
}

// A replace that fails leaves the side file where it was, held, and the
// writes go on into it.
TEST_F(PosixAufrufeTest, FailedReplaceKeepsTheSideFileHeld) {
  T.Datei(u"r.log", "vorher");
  auto datei = S.CreateDateiExklusiv(P + u"r.log.neu", "");
  ASSERT_TRUE(datei);
  {
    TAufrufErsatz gescheitert(PosixAufrufe, &TPosixAufrufe::Rename,
                              [](const char*, const char*) { return Scheitert(EXDEV); });
    EXPECT_EQ((*datei)->Ersetze(P + u"r.log").Fehler(), WinFehler::NotSameDevice);
  }
  EXPECT_TRUE((*datei)->Write("eins"));
  EXPECT_EQ(T.Lies(u"r.log"), "vorher");
  EXPECT_EQ((*datei)->Lies(100).Oder("<fehlt>"), "eins");
  EXPECT_TRUE(S.IsDateiGehalten(P + u"r.log.neu").Oder(false));
  EXPECT_TRUE((*datei)->Ersetze(P + u"r.log"));
  EXPECT_FALSE(T.Existiert(u"r.log.neu"));
  datei->reset();
  EXPECT_EQ(T.Lies(u"r.log"), "eins");
}

// --- Writes in parts ------------------------------------------------------------------

// One byte at a time, every other call interrupted by a signal.
ssize_t StueckweiseUnterbrochen(int fd, const void* daten, size_t anzahl) {
  if (Writes++ % 2 == 0) return Scheitert(EINTR);
  return EchtePosixAufrufe.Write(fd, daten, anzahl ? 1 : 0);
}

// The held file (on a file system that cannot reserve, so by write(2))
// and the console write every byte in order, however the system takes
// them; a write that takes nothing is a full disk.
TEST_F(PosixAufrufeTest, WritesGoOnAfterPartsAndInterruptions) {
  TAufrufErsatz ohneReserve(PosixAufrufe, &TPosixAufrufe::Fallocate,
                            [](int, int, off_t, off_t) { return Scheitert(EOPNOTSUPP); });
  auto datei = S.CreateDateiExklusiv(P + u"log", "");
  ASSERT_TRUE(datei);
  TRohr rohr;
  TErgebnis konsole;
  {
    TAufrufErsatz stueckweise(PosixAufrufe, &TPosixAufrufe::Write, StueckweiseUnterbrochen);
    EXPECT_TRUE((*datei)->Write(std::string("ab\0c", 4)));
    TUmleitung aus(STDOUT_FILENO, rohr.Fd[1]);
    konsole = PlatformKonsole().WriteAusgabe(u"\u00e4x");
  }
  EXPECT_EQ(T.Lies(u"log"), std::string("ab\0c", 4));
  EXPECT_TRUE(konsole);
  EXPECT_EQ(rohr.LiesAlles(), "\xC3\xA4x");
  {
    TAufrufErsatz nichts(PosixAufrufe, &TPosixAufrufe::Write, [](int, const void*, size_t) -> ssize_t { return 0; });
    EXPECT_EQ((*datei)->Write("x").Fehler(), WinFehler::DiskFull);
  }
  {
    TAufrufErsatz voll(PosixAufrufe, &TPosixAufrufe::Write,
                       [](int, const void*, size_t) -> ssize_t { return Scheitert(EDQUOT); });
    EXPECT_EQ((*datei)->Write("x").Fehler(), WinFehler::DiskFull);
  }
}

}  // namespace
