// The held file's writes through its mapping: the same bytes as by
// write(2), also across chunk boundaries and cuts back; the file as a killed
// run leaves it (whole writes, then zeros up to a chunk's end); the way back
// to write(2) where nothing can be reserved or mapped; a full disk as a
// failed write; a file cut under the mapping as a failed write, not a dead
// process.
#include "platform/posix/XoKartenSchreiber.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>

#include "XoTestHilfen.h"
#include "XoTestProgramm.h"
#include "platform/XoAufrufErsatz.h"
#include "platform/XoPlatform.h"
#include "platform/posix/XoPosixAufrufe.h"
#include "program/XoProgramm.h"
#include "rename/XoLogdatei.h"

namespace {

constexpr uint64_t K = TKartenSchreiber::Stueck;

int Scheitert(int fehler) {
  errno = fehler;
  return -1;
}

// Bytes of an even length without a zero, as a log line is.
std::string Zeile(size_t laenge, int nummer) {
  std::string z(laenge, char('a' + nummer % 26));
  if (laenge >= 4) z.replace(laenge - 4, 4, std::string("\r\0\n\0", 4));
  return z;
}

// A write (Kuerze < 0) or a cut back to Kuerze.
struct TSchritt {
  std::string Bytes;
  int64_t Kuerze = -1;
};

// What the steps leave: the content by plain appends and cuts.
std::string Erwartet(const std::vector<TSchritt>& schritte) {
  std::string inhalt;
  for (const auto& s : schritte) {
    if (s.Kuerze < 0) inhalt += s.Bytes;
    else inhalt.resize(static_cast<size_t>(s.Kuerze), '\0');
  }
  return inhalt;
}

// Bytes of the file mapped in this process, by its identity.
uint64_t GemappteBytes(const std::filesystem::path& datei) {
  struct stat st;
  if (stat(datei.c_str(), &st) != 0) return 0;
  std::ifstream maps("/proc/self/maps");
  uint64_t summe = 0;
  for (std::string zeile; std::getline(maps, zeile);) {
    std::istringstream teile(zeile);
    std::string bereich, rechte, versatz, geraet;
    uint64_t inode = 0;
    teile >> bereich >> rechte >> versatz >> geraet >> inode;
    if (inode != st.st_ino) continue;
    const size_t strich = bereich.find('-');
    summe += std::stoull(bereich.substr(strich + 1), nullptr, 16) - std::stoull(bereich.substr(0, strich), nullptr, 16);
  }
  return summe;
}

class KartenSchreiberTest : public ::testing::Test {
 protected:
  TDateiSystem& S = PlatformDatei();
  TTempOrdner T;
  const std::u16string& P = T.Pfad();

  std::unique_ptr<THalteDatei> Neu(const std::u16string& name, std::string_view inhalt = {}) {
    auto datei = S.CreateDateiExklusiv(P + name, inhalt);
    EXPECT_TRUE(datei) << datei.Fehler();
    return datei ? std::move(*datei) : nullptr;
  }

  static void Gehe(THalteDatei& datei, const std::vector<TSchritt>& schritte, size_t ab = 0,
                   size_t bis = SIZE_MAX) {
    for (size_t i = ab; i < std::min(bis, schritte.size()); ++i) {
      const TSchritt& s = schritte[i];
      if (s.Kuerze < 0) {
        EXPECT_TRUE(datei.Write(s.Bytes)) << "step " << i;
      } else {
        EXPECT_TRUE(datei.Truncate(static_cast<uint64_t>(s.Kuerze))) << "step " << i;
      }
    }
  }
};

struct TFall {
  const char* Name;
  std::vector<TSchritt> Schritte;
};

std::vector<TFall> Faelle() {
  std::vector<TFall> faelle;
  const std::string marke = "\xFF\xFE";
  // A line from K - 100 to K + 200.
  faelle.push_back({"Zeile über der Grenze", {{marke}, {Zeile(K - 102, 0)}, {Zeile(300, 1)}, {Zeile(40, 2)}}});
  faelle.push_back({"Kürzung über die Grenze zurück",
                    {{marke},
                     {Zeile(K - 102, 0)},
                     {Zeile(300, 1)},
                     {{}, int64_t(K - 100)},
                     {Zeile(60, 2)},
                     {Zeile(200, 3)},
                     {{}, int64_t(K - 40)},
                     {Zeile(40, 4)}}});
  std::vector<TSchritt> viele{{marke}};
  uint64_t laenge = 2;
  for (int i = 0; laenge < 3 * K + K / 2; ++i) {
    viele.push_back({Zeile(200 + 2 * (i * 37 % 200), i)});
    if (i % 97 == 5) {
      viele.push_back({{}, int64_t(laenge)});  // a move that failed
    } else {
      laenge += viele.back().Bytes.size();
    }
  }
  faelle.push_back({"viele Zeilen über mehrere Stücke", viele});
  faelle.push_back({"Schreiben länger als ein Stück",
                    {{marke}, {Zeile(40, 0)}, {Zeile(2 * K + 1000, 1)}, {Zeile(40, 2)}, {{}, 42}, {Zeile(80, 3)}}});
  faelle.push_back({"ungerade Längen", {{"abc"}, {std::string("d\0e", 3)}, {{}, 2}, {"X"}, {{}, 7}, {"Y"}}});
  return faelle;
}

// The mapped writes give the bytes that write(2) gives. While the file is
// held it ends at a chunk's end with zeros after the logical end (what a
// killed run leaves), reads of it see the logical length, and no more than
// the chunks of the last write stay mapped.
TEST_F(KartenSchreiberTest, MappedWritesGiveTheBytesOfPlainWrites) {
  for (const TFall& f : Faelle()) {
    SCOPED_TRACE(f.Name);
    const std::string erwartet = Erwartet(f.Schritte);
    size_t groesstes = 0;
    for (const auto& s : f.Schritte) groesstes = std::max(groesstes, s.Bytes.size());
    {
      auto datei = Neu(u"karte");
      ASSERT_TRUE(datei);
      Gehe(*datei, f.Schritte);
      const std::string roh = T.Lies(u"karte");
      EXPECT_EQ(roh.size() % K, 0u);
      ASSERT_GE(roh.size(), erwartet.size());
      EXPECT_TRUE(roh.compare(0, erwartet.size(), erwartet) == 0);
      EXPECT_EQ(roh.find_first_not_of('\0', erwartet.size()), std::string::npos);
      EXPECT_TRUE(datei->Lies(8 * K).Oder("<fehlt>") == erwartet);
      auto leser = datei->Leser();
      ASSERT_TRUE(leser);
      EXPECT_EQ((*leser)->Groesse(), erwartet.size());
      EXPECT_LE(GemappteBytes(T.Nativ(u"karte")), 2 * K + (groesstes + K - 1) / K * K);
      EXPECT_TRUE(datei->Schliesse());
    }
    EXPECT_TRUE(T.Lies(u"karte") == erwartet);
    {
      TAufrufErsatz ohneReserve(PosixAufrufe, &TPosixAufrufe::Fallocate,
                                [](int, int, off_t, off_t) { return Scheitert(EOPNOTSUPP); });
      auto datei = Neu(u"direkt");
      ASSERT_TRUE(datei);
      Gehe(*datei, f.Schritte);
      EXPECT_TRUE(T.Lies(u"direkt") == erwartet);
    }
    EXPECT_TRUE(T.Lies(u"direkt") == erwartet);
    std::filesystem::remove(T.Nativ(u"karte"));
    std::filesystem::remove(T.Nativ(u"direkt"));
  }
}

// A file system that cannot reserve, or a mapping refused, midway: the file
// goes on by write(2) from there, cut to its logical length at once.
TEST_F(KartenSchreiberTest, WithoutReservationOrMappingTheWritesGoOnByWrite) {
  const std::vector<TSchritt> schritte = Faelle()[2].Schritte;
  const size_t mitte = schritte.size() / 2;
  const std::string erwartet = Erwartet(schritte);
  for (bool mmapScheitert : {false, true}) {
    SCOPED_TRACE(mmapScheitert ? "mmap refused" : "fallocate unsupported");
    std::filesystem::remove(T.Nativ(u"log"));
    auto datei = Neu(u"log");
    ASSERT_TRUE(datei);
    Gehe(*datei, schritte, 0, mitte);
    {
      // Only the one in question, over the next chunk boundary.
      std::optional<TAufrufErsatz<TPosixAufrufe, int (*)(int, int, off_t, off_t)>> ohneReserve;
      std::optional<TAufrufErsatz<TPosixAufrufe, void* (*)(void*, size_t, int, int, int, off_t)>> ohneKarte;
      if (mmapScheitert) {
        ohneKarte.emplace(PosixAufrufe, &TPosixAufrufe::Mmap, [](void*, size_t, int, int, int, off_t) -> void* {
          errno = ENODEV;
          return MAP_FAILED;
        });
      } else {
        ohneReserve.emplace(PosixAufrufe, &TPosixAufrufe::Fallocate,
                            [](int, int, off_t, off_t) { return Scheitert(EOPNOTSUPP); });
      }
      Gehe(*datei, schritte, mitte, mitte + 3000);
      EXPECT_TRUE(T.Lies(u"log") == Erwartet({schritte.begin(), schritte.begin() + long(mitte + 3000)}));
    }
    Gehe(*datei, schritte, mitte + 3000);
    EXPECT_TRUE(T.Lies(u"log") == erwartet);
    EXPECT_TRUE(datei->Schliesse());
    EXPECT_TRUE(T.Lies(u"log") == erwartet);
  }
}

// Where the disk has no room for the next chunk but for the write, the
// write takes what it needs, and the file ends there.
TEST_F(KartenSchreiberTest, NearlyFullDiskTakesTheWriteWithoutItsChunk) {
  auto datei = Neu(u"log", "\xFF\xFE");
  ASSERT_TRUE(datei);
  ASSERT_TRUE(datei->Write(Zeile(K - 100, 0)));
  TAufrufErsatz knapp(PosixAufrufe, &TPosixAufrufe::Fallocate, [](int fd, int modus, off_t ab, off_t n) {
    return n > 1000 ? Scheitert(ENOSPC) : ::fallocate(fd, modus, ab, n);
  });
  EXPECT_TRUE(datei->Write(Zeile(300, 1)));
  const std::string erwartet = "\xFF\xFE" + Zeile(K - 100, 0) + Zeile(300, 1);
  EXPECT_TRUE(T.Lies(u"log") == erwartet);
  EXPECT_EQ(datei->Write(Zeile(2000, 2)).Fehler(), WinFehler::DiskFull);
  EXPECT_TRUE(datei->Schliesse());
  EXPECT_TRUE(T.Lies(u"log") == erwartet);
}

// A reservation refused for space fails the write that needs it; the cut
// back that follows, and the close, leave the whole writes before it.
TEST_F(KartenSchreiberTest, RefusedReservationFailsTheWrite) {
  struct TPlatz {
    int Fehler;
    uint32_t Code;
  };
  for (TPlatz platz : {TPlatz{ENOSPC, WinFehler::DiskFull}, TPlatz{EDQUOT, WinFehler::DiskFull},
                       TPlatz{EFBIG, WinFehler::Unbekannt}}) {
    SCOPED_TRACE(platz.Fehler);
    std::filesystem::remove(T.Nativ(u"log"));
    auto datei = Neu(u"log", "\xFF\xFE");
    ASSERT_TRUE(datei);
    const std::string vorher = "\xFF\xFE" + Zeile(K - 100, 0) + Zeile(60, 1);
    ASSERT_TRUE(datei->Write(Zeile(K - 100, 0)));
    ASSERT_TRUE(datei->Write(Zeile(60, 1)));
    static int fehler;
    fehler = platz.Fehler;
    TAufrufErsatz voll(PosixAufrufe, &TPosixAufrufe::Fallocate,
                       [](int, int, off_t, off_t) { return Scheitert(fehler); });
    EXPECT_EQ(datei->Write(Zeile(100, 2)).Fehler(), platz.Code);
    EXPECT_TRUE(datei->Truncate(vorher.size()));
    EXPECT_TRUE(datei->Write(Zeile(20, 3)));  // within the chunk reserved
    EXPECT_TRUE(datei->Truncate(vorher.size()));
    const std::string roh = T.Lies(u"log");
    EXPECT_TRUE(roh.compare(0, vorher.size(), vorher) == 0);
    EXPECT_EQ(roh.find_first_not_of('\0', vorher.size()), std::string::npos);
    EXPECT_TRUE(datei->Schliesse());
    EXPECT_TRUE(T.Lies(u"log") == vorher);
  }
}

// A file cut under the mapping (in the middle of a chunk, or right after
// the reservation of the next one) makes the store fault: the write fails,
// and so does every later one; the process lives, and the close does not
// fill the file up again.
TEST_F(KartenSchreiberTest, FileCutUnderTheMappingFailsTheWrite) {
  for (bool neuesStueck : {false, true}) {
    SCOPED_TRACE(neuesStueck ? "am neuen Stück" : "mitten im Stück");
    std::filesystem::remove(T.Nativ(u"log"));
    auto datei = Neu(u"log", "\xFF\xFE");
    ASSERT_TRUE(datei);
    ASSERT_TRUE(datei->Write(Zeile(K - 100, 0)));
    TAufrufErsatz<TPosixAufrufe, int (*)(int, int, off_t, off_t)> abschneiden(
        PosixAufrufe, &TPosixAufrufe::Fallocate, [](int fd, int modus, off_t ab, off_t n) {
          const int r = ::fallocate(fd, modus, ab, n);
          if (r == 0) (void)!ftruncate(fd, 0);
          return r;
        });
    if (!neuesStueck) {
      ASSERT_EQ(truncate(T.Nativ(u"log").c_str(), 0), 0);
      EXPECT_EQ(datei->Write(Zeile(60, 1)).Fehler(), WinFehler::WriteFault);
    } else {
      EXPECT_EQ(datei->Write(Zeile(200, 1)).Fehler(), WinFehler::WriteFault);
    }
    EXPECT_EQ(datei->Write(Zeile(20, 2)).Fehler(), WinFehler::WriteFault);
    EXPECT_FALSE(datei->Truncate(2));
    (void)datei->Schliesse();
    EXPECT_EQ(T.Lies(u"log"), "");
  }
}

// A whole run whose log somebody cuts to nothing as it takes its first
// chunk: the run goes on living, moves nothing more and reports the log.
TEST_F(KartenSchreiberTest, RunWhoseLogIsCutUnderItReportsTheLog) {
  for (int i = 0; i < 5; ++i) T.Datei(u"a-" + std::u16string(1, char16_t(u'0' + i)));
  T.Datei(u"liste.dat", "S -\r\nE _\r\n");
  TAufrufErsatz<TPosixAufrufe, int (*)(int, int, off_t, off_t)> abschneiden(
      PosixAufrufe, &TPosixAufrufe::Fallocate, [](int fd, int modus, off_t ab, off_t n) {
        const int r = ::fallocate(fd, modus, ab, n);
        if (r == 0) (void)!ftruncate(fd, 0);
        return r;
      });
  TProgrammSystem system;
  system.ProgrammPfad = P + u"bin\\umbenenner.exe";
  system.SetArgumente({P + u"a-*", u"/L:" + P + u"liste.dat", u"/E:" + P + u"r.log"});
  EXPECT_EQ(Hauptblock(), 1);
  EXPECT_NE(system.Ausgabe.find(u"Fehler!\r\nDie Logdatei \"" + P + u"r.log\" konnte nicht erstellt werden!"),
            std::u16string::npos)
      << U8(system.Ausgabe);
  int umbenannt = 0;
  for (const auto& name : T.Baum()) umbenannt += name.starts_with(u"a_");
  EXPECT_EQ(umbenannt, 1) << U8(system.Ausgabe);  // the first, whose line went with the log's creation
}

// A run whose first move failed writes its next line into the side file,
// now mapped; killed before that line's replace it leaves the mark, the
// line and zeros. The next start takes that side file for the log when the
// line's move happened, and removes it when it did not.
TEST_F(KartenSchreiberTest, MappedSideFileOfAKilledRunIsResolved) {
  for (bool geschehen : {true, false}) {
    SCOPED_TRACE(geschehen ? "geschehen" : "nicht geschehen");
    for (const auto& name : T.Baum()) std::filesystem::remove(T.Nativ(name));
    T.Datei(u"r.log", "alt");
    T.Datei(u"b_x");
    const std::u16string log = P + u"r.log";
    const pid_t kind = fork();
    if (kind == 0) {  // ends without a close, as a killed run does
      TRenameLog protokoll(PlatformDatei(), log);
      const bool ok = protokoll.Vormerken(P + u"a_x\t" + P + u"a_y");
      protokoll.Zuruecknehmen();
      _exit(ok && protokoll.Vormerken(P + u"b_x\t" + P + u"b_y") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string zeile;
    EncodeLogZeile(P + u"b_x\t" + P + u"b_y", zeile);
    const std::string seite = T.Lies(u"r.log.neu");
    EXPECT_EQ(seite.size(), K);
    EXPECT_TRUE(seite.starts_with("\xFF\xFE" + zeile));
    if (geschehen) std::filesystem::rename(T.Nativ(u"b_x"), T.Nativ(u"b_y"));
    LoeseSeitendateiAuf(PlatformDatei(), log);
    EXPECT_FALSE(T.Existiert(u"r.log.neu"));
    EXPECT_TRUE(T.Lies(u"r.log") == (geschehen ? seite : "alt"));
  }
}

// A SIGBUS anywhere else keeps its default action.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XO_MIT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define XO_MIT_ASAN 1
#endif
#ifdef XO_MIT_ASAN
constexpr bool MitAsan = true;
#else
constexpr bool MitAsan = false;
#endif

// Death by SIGBUS; under AddressSanitizer its own handler was there before
// ours and gets the signal: it reports it and exits.
bool IsBusTod(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
         (MitAsan && WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(KartenSchreiberTest, OtherBusErrorsStillEndTheProcess) {
  auto datei = Neu(u"log", "\xFF\xFE");
  ASSERT_TRUE(datei);
  ASSERT_TRUE(datei->Write(Zeile(40, 0)));  // the handler is in place now
  EXPECT_EXIT(raise(SIGBUS), IsBusTod, "");
  EXPECT_EXIT(
      {
        const int fd = open(T.Nativ(u"leer").c_str(), O_RDWR | O_CREAT, 0600);
        char* karte = static_cast<char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        karte[0] = 'x';
        _exit(0);
      },
      IsBusTod, "");
}

}  // namespace
