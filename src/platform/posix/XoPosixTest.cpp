// What the POSIX backend does beyond the contract of every backend: the
// Windows view of links, permissions and drives, the console on terminals
// and pipes, and the text services.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "platform/posix/XoPosixTestHilfen.h"
#include "platform/posix/XoWindowsView.h"

namespace fs = std::filesystem;

namespace {

class PosixTest : public ::testing::Test {
 protected:
  TDateiSystem& S = PlatformDatei();
  TKonsolenSystem& Konsole = PlatformKonsole();
  TProzessSystem& Prozess = PlatformProzess();
  TTempOrdner T;
  const std::u16string& P = T.Pfad();

  mode_t Modus(const std::u16string& name) {
    struct stat st;
    EXPECT_EQ(stat(T.Nativ(name).c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  // The attribute flags, or -1 when they cannot be read.
  int64_t Attribute(const std::u16string& pfad, bool linkFolgen) {
    auto a = S.GetAttribute(pfad, linkFolgen);
    return a ? int64_t(*a) : -1;
  }

  std::vector<TVerzeichnisEintrag> Liste(const std::u16string& suchpfad) {
    std::vector<TVerzeichnisEintrag> eintraege;
    TErgebnis e = S.ListEintraege(suchpfad, [&](const TVerzeichnisEintrag& e) { eintraege.push_back(e); });
    EXPECT_TRUE(e) << U8(suchpfad) << " fehler " << e.Fehler();
    return eintraege;
  }
};

// --- Drives ------------------------------------------------------------------------

TEST_F(PosixTest, OnlyDriveZIsReady) {
  EXPECT_EQ(P.substr(0, 3), u"Z:\\");
  EXPECT_GT(S.GetLaufwerkGroesse(u"z:\\").Oder(-1), 0);
  EXPECT_GT(S.GetLaufwerkGroesse(u"").Oder(-1), 0);  // the current drive
  EXPECT_EQ(S.GetLaufwerkGroesse(u"C:\\").Fehler(), WinFehler::PathNotFound);
  EXPECT_EQ(S.GetLaufwerkGroesse(u"\\\\server\\share\\").Fehler(), WinFehler::BadNetpath);

  std::u16string klein = P;
  klein[0] = u'z';
  EXPECT_EQ(Attribute(klein, true), faDirectory);
  EXPECT_EQ(S.GetAttribute(u"C:\\Windows", true).Fehler(), WinFehler::PathNotFound);
  EXPECT_EQ(S.ListEintraege(u"\\\\server\\share\\*", [](const TVerzeichnisEintrag&) {}).Fehler(),
            WinFehler::BadNetpath);
  T.Datei(u"a.txt");
  EXPECT_EQ(S.MoveEintrag(P + u"a.txt", u"C:\\a.txt").Fehler(), WinFehler::PathNotFound);
}

// --- Attributes ----------------------------------------------------------------------

TEST_F(PosixTest, AttributesFromTypeNameAndPermissions) {
  T.Datei(u"datei");
  T.Datei(u".versteckt");
  T.Ordner(u"ordner");
  T.Ordner(u".vordner");
  T.Datei(u"nurlesen");
  fs::permissions(T.Nativ(u"nurlesen"), fs::perms::owner_write, fs::perm_options::remove);
  fs::create_symlink(T.Nativ(u"datei"), T.Nativ(u"link"));
  fs::create_directory_symlink(T.Nativ(u"ordner"), T.Nativ(u"olink"));
  fs::create_symlink(T.Nativ(u"fehlt"), T.Nativ(u"tot"));
  fs::create_symlink("schleife", T.Nativ(u"schleife"));
  const struct {
    std::u16string name;
    int64_t folgen, eigen;  // read through a link, and of the entry itself
    uint32_t code = 0;      // the code when the read through the link fails
  } faelle[] = {
      {u"datei", faNormal, faNormal},
      {u".versteckt", faHidden, faHidden},
      {u"ordner", faDirectory, faDirectory},
      {u".vordner", faDirectory | faHidden, faDirectory | faHidden},
      {u"nurlesen", faReadOnly, faReadOnly},
      {u"link", faNormal, faReparsePoint},
      {u"olink", faDirectory, faReparsePoint | faDirectory},
      {u"tot", -1, faReparsePoint, WinFehler::FileNotFound},
      {u"schleife", -1, faReparsePoint, WinFehler::CantResolveFilename},
  };
  const std::vector<TVerzeichnisEintrag> alle = Liste(P + u"*");
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.name));
    auto folgen = S.GetAttribute(P + f.name, true);
    EXPECT_EQ(folgen ? int64_t(*folgen) : -1, f.folgen);
    EXPECT_EQ(folgen.Fehler(), f.code);
    EXPECT_EQ(Attribute(P + f.name, false), f.eigen);
    // The walk's listing takes the flags from the entry type: the folder
    // flag and the name agree with the full read, the link flag too.
    auto e = std::find_if(alle.begin(), alle.end(), [&](auto& e) { return e.Name == f.name; });
    ASSERT_NE(e, alle.end());
    const uint32_t typ = faDirectory | faHidden | faReparsePoint;
    EXPECT_EQ(e->Attribute & typ, f.eigen & typ);
    const std::vector<TVerzeichnisEintrag> gefiltert = Liste(P + f.name.substr(0, 1) + u"*");
    e = std::find_if(gefiltert.begin(), gefiltert.end(), [&](auto& e) { return e.Name == f.name; });
    ASSERT_NE(e, gefiltert.end());
    EXPECT_EQ(e->Attribute, f.eigen);
  }
}

TEST_F(PosixTest, ReadOnlyFlagChangesOnlyWritePermissions) {
  T.Datei(u"a");
  T.Datei(u"b");
  fs::permissions(T.Nativ(u"a"), fs::perms(0640));
  fs::permissions(T.Nativ(u"b"), fs::perms(0666));
  ASSERT_TRUE(S.SetAttribute(P + u"a", faReadOnly | faHidden));
  ASSERT_TRUE(S.SetAttribute(P + u"b", faReadOnly));
  EXPECT_EQ(Modus(u"a"), 0440u);
  EXPECT_EQ(Modus(u"b"), 0444u);  // every write permission goes
  ASSERT_TRUE(S.SetAttribute(P + u"a", faNormal));
  ASSERT_TRUE(S.SetAttribute(P + u"b", 0));
  EXPECT_EQ(Modus(u"a"), 0640u);
  EXPECT_EQ(Modus(u"b"), 0644u);  // the owner's comes back
  // A link passes the change on to its target.
  fs::create_symlink(T.Nativ(u"a"), T.Nativ(u"link"));
  ASSERT_TRUE(S.SetAttribute(P + u"link", faReadOnly));
  EXPECT_EQ(Modus(u"a"), 0440u);
  EXPECT_EQ(Attribute(P + u"link", true), faReadOnly);
}

// The rename step reads, clears, moves and sets again, one call after the
// other; each write must act on the entry's permissions as they are then.
TEST_F(PosixTest, AttributeWritesFollowTheEntryAsItIsNow) {
  T.Datei(u"a");
  fs::permissions(T.Nativ(u"a"), fs::perms(0440));
  int64_t a = Attribute(P + u"a", true);
  ASSERT_TRUE(S.SetAttribute(P + u"a", 0));
  ASSERT_TRUE(S.MoveEintrag(P + u"a", P + u"b"));
  EXPECT_EQ(Modus(u"b"), 0640u);
  ASSERT_TRUE(S.SetAttribute(P + u"b", static_cast<uint32_t>(a)));
  EXPECT_EQ(Modus(u"b"), 0440u);

  // A change by someone else between calls on other paths is seen.
  T.Datei(u"c");
  EXPECT_TRUE(S.GetAttribute(P + u"b", true));
  EXPECT_TRUE(S.GetAttribute(P + u"c", true));
  fs::permissions(T.Nativ(u"b"), fs::perms(0400));
  ASSERT_TRUE(S.SetAttribute(P + u"b", 0));
  EXPECT_EQ(Modus(u"b"), 0600u);

  // A relative link moved into another folder has another target there.
  T.Ordner(u"unter");
  T.Datei(u"ziel");
  T.Datei(u"unter\\ziel");
  fs::permissions(T.Nativ(u"unter\\ziel"), fs::perms(0444));
  fs::create_symlink("ziel", T.Nativ(u"link"));
  EXPECT_EQ(Attribute(P + u"link", true), faNormal);
  ASSERT_TRUE(S.SetAttribute(P + u"link", 0));
  ASSERT_TRUE(S.MoveEintrag(P + u"link", P + u"unter\\link"));
  ASSERT_TRUE(S.SetAttribute(P + u"unter\\link", 0));
  EXPECT_EQ(Modus(u"unter\\ziel"), 0644u);
}

// --- Moving and files -----------------------------------------------------------------

TEST_F(PosixTest, MoveChangesLetterCase) {
  T.Datei(u"name.txt", "x");
  EXPECT_TRUE(S.MoveEintrag(P + u"name.txt", P + u"NAME.txt"));
  EXPECT_EQ(T.Baum(), std::vector<std::u16string>{u"NAME.txt"});
}

TEST_F(PosixTest, MoveIntoAMissingFolderNamesThePath) {
  T.Datei(u"a.txt");
  EXPECT_EQ(S.MoveEintrag(P + u"a.txt", P + u"fehlt\\a.txt").Fehler(), WinFehler::PathNotFound);
  // The source is missing first of all.
  EXPECT_EQ(S.MoveEintrag(P + u"fehlt.txt", P + u"fehlt\\a.txt").Fehler(), WinFehler::FileNotFound);
}

// Calls on names in one folder go relative to that folder, kept open. A
// move of the folder (or of one above it) closes it: the next call on its
// old path must reach what is there now.
TEST_F(PosixTest, CallsAfterAMoveOfTheirFolderReachItsPathAnew) {
  T.Ordner(u"X");
  T.Ordner(u"X\\A");
  T.Datei(u"X\\A\\x");
  ASSERT_EQ(Attribute(P + u"X\\A\\x", false), faNormal);  // X\A is open now
  ASSERT_TRUE(S.MoveEintrag(P + u"X", P + u"Y"));                // a folder above it moves
  T.Ordner(u"X");
  T.Ordner(u"X\\A");
  T.Ordner(u"X\\A\\x");
  EXPECT_EQ(Attribute(P + u"X\\A\\x", false), faDirectory);
  ASSERT_TRUE(S.MoveEintrag(P + u"X\\A", P + u"X\\B"));        // the open folder itself moves
  T.Ordner(u"X\\A");
  T.Datei(u"X\\A\\x");
  EXPECT_EQ(Attribute(P + u"X\\A\\x", false), faNormal);
}

TEST_F(PosixTest, MoveKeepsLinksAsLinks) {
  T.Ordner(u"ordner");
  fs::create_directory_symlink(T.Nativ(u"ordner"), T.Nativ(u"link"));
  EXPECT_TRUE(S.MoveEintrag(P + u"link", P + u"neu"));
  EXPECT_TRUE(fs::is_symlink(T.Nativ(u"neu")));
}

// The log's replace takes only the place of a file, never of a device or
// a pipe. The new log is the runner's: it keeps the previous one's mode
// when that one is the runner's too, and never takes another's owner or
// mode.
TEST_F(PosixTest, ErsetzeTakesOnlyAFilesPlaceAndKeepsTheRunnersMode) {
  ASSERT_EQ(mkfifo(T.Nativ(u"rohr").c_str(), 0600), 0);
  auto seite = S.CreateDateiExklusiv(P + u"rohr.neu", "");
  ASSERT_TRUE(seite);
  EXPECT_EQ((*seite)->Ersetze(P + u"rohr").Fehler(), WinFehler::AccessDenied);
  struct stat st;
  ASSERT_EQ(lstat(T.Nativ(u"rohr").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE((*seite)->Loesche());

  T.Datei(u"log", "alt");
  ASSERT_EQ(chmod(T.Nativ(u"log").c_str(), 0640), 0);
  seite = S.CreateDateiExklusiv(P + u"log.neu", "");
  ASSERT_TRUE(seite);
  EXPECT_TRUE((*seite)->Ersetze(P + u"log"));
  EXPECT_EQ(Modus(u"log"), 0640u);

  if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
  T.Datei(u"fremd", "alt");
  ASSERT_EQ(chmod(T.Nativ(u"fremd").c_str(), 0666), 0);
  ASSERT_EQ(chown(T.Nativ(u"fremd").c_str(), 65534, 65534), 0);
  const mode_t maske = umask(0);
  umask(maske);
  seite = S.CreateDateiExklusiv(P + u"fremd.neu", "");
  ASSERT_TRUE(seite);
  EXPECT_TRUE((*seite)->Ersetze(P + u"fremd"));
  ASSERT_EQ(lstat(T.Nativ(u"fremd").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~maske);
}

// Only a plain file of the runner's is held, never through a link; the
// create makes a new file and never follows a link, a dangling one
// included; nothing is opened that is no plain file (a pipe would block, a
// device would be read without end).
TEST_F(PosixTest, OnlyTheRunnersPlainFilesAreHeldAndNoLinkIsFollowed) {
  T.Datei(u"ziel", "ziel");
  ASSERT_EQ(mkfifo(T.Nativ(u"rohr").c_str(), 0600), 0);
  fs::create_symlink(T.Nativ(u"ziel"), T.Nativ(u"link"));
  fs::create_symlink(T.Nativ(u"fehlt"), T.Nativ(u"haengt"));
  fs::create_symlink("/dev/zero", T.Nativ(u"null"));
  const struct {
    std::u16string Pfad;
    uint32_t Offen, Neu;
  } faelle[] = {
      {u"Z:\\dev\\full", WinFehler::AccessDenied, WinFehler::FileExists},
      {P + u"rohr", WinFehler::AccessDenied, WinFehler::FileExists},
      {P + u"link", WinFehler::AccessDenied, WinFehler::FileExists},
      {P + u"haengt", WinFehler::AccessDenied, WinFehler::FileExists},
      {P + u"null", WinFehler::AccessDenied, WinFehler::FileExists},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Pfad));
    EXPECT_EQ(S.OpenDateiExklusiv(f.Pfad).Fehler(), f.Offen);
    EXPECT_EQ(S.CreateDateiExklusiv(f.Pfad, "x").Fehler(), f.Neu);
    EXPECT_FALSE(S.IsDateiGehalten(f.Pfad));
  }
  // A read takes a plain file only, and never waits for a pipe's writer.
  for (const std::u16string& pfad : {std::u16string(u"Z:\\dev\\full"), P + u"rohr", P + u"null"}) {
    SCOPED_TRACE(U8(pfad));
    EXPECT_EQ(S.OpenLeseDatei(pfad).Fehler(), WinFehler::AccessDenied);
  }
  EXPECT_TRUE(S.OpenLeseDatei(P + u"link"));
  EXPECT_EQ(T.Lies(u"ziel"), "ziel");
  EXPECT_FALSE(fs::exists(fs::symlink_status(T.Nativ(u"fehlt"))));
  if (geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
  T.Datei(u"fremd", "x");
  ASSERT_EQ(chown(T.Nativ(u"fremd").c_str(), 65534, 65534), 0);
  EXPECT_EQ(S.OpenDateiExklusiv(P + u"fremd").Fehler(), WinFehler::AccessDenied);
  ASSERT_EQ(lchown(T.Nativ(u"link").c_str(), 65534, 65534), 0);
  auto fremd = S.GetIdentitaet(P + u"link", false), eigen = S.GetIdentitaet(P + u"haengt", false);
  ASSERT_TRUE(fremd && eigen);
  EXPECT_TRUE(fremd->IsLink && eigen->IsLink);
  EXPECT_FALSE(fremd->IsVertraut);
  EXPECT_TRUE(eigen->IsVertraut);
}

// A log made read-only is held with a shared lock, which the test sees.
TEST_F(PosixTest, ReadOnlyFileIsHeldAllTheSame) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every file";
  T.Datei(u"log", "x");
  ASSERT_EQ(chmod(T.Nativ(u"log").c_str(), 0444), 0);
  auto datei = S.OpenDateiExklusiv(P + u"log");
  ASSERT_TRUE(datei);
  EXPECT_TRUE(S.IsDateiGehalten(P + u"log").Oder(false));
}

// --- Console -----------------------------------------------------------------------------

TEST_F(PosixTest, ConsoleOnATerminal) {
  TPty pty(100, 30);
  TOder<TKonsolenInfo> info = Fehlschlag(0);
  TOder<uint32_t> modus = Fehlschlag(0);
  TErgebnis setzen, schreiben;
  {
    TUmleitung aus(STDOUT_FILENO, pty.Slave);
    info = Konsole.GetKonsolenInfo();
    setzen = Konsole.SetKonsolenModus(TKanal::Ausgabe, 0x0005);
    modus = Konsole.GetKonsolenModus(TKanal::Ausgabe);
    schreiben = Konsole.WriteAusgabe(u"a");
    Konsole.Beep();
  }
  ASSERT_TRUE(info);
  EXPECT_EQ(info->MaxX, 100);
  EXPECT_EQ(info->MaxY, 30);
  EXPECT_EQ(info->Links, 0);
  EXPECT_EQ(info->Oben, 0);
  EXPECT_EQ(info->Rechts, 99);
  EXPECT_EQ(info->Unten, 29);
  EXPECT_TRUE(setzen);
  EXPECT_TRUE(schreiben);
  EXPECT_EQ(modus.Oder(0), 0x0005u);
  // The two writes may arrive in separate reads.
  std::string gelesen;
  pollfd pfd{pty.Master, POLLIN, 0};
  while (gelesen.size() < 2 && poll(&pfd, 1, 2000) > 0) {
    char puffer[16];
    ssize_t n = read(pty.Master, puffer, sizeof puffer);
    if (n <= 0) break;
    gelesen.append(puffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(gelesen, "a\a");
}

TEST_F(PosixTest, ConsoleOnAPipe) {
  TRohr rohr;
  uint32_t info, modus, setzen;
  TErgebnis schreiben;
  {
    TUmleitung aus(STDOUT_FILENO, rohr.Fd[1]);
    info = Konsole.GetKonsolenInfo().Fehler();
    modus = Konsole.GetKonsolenModus(TKanal::Ausgabe).Fehler();
    setzen = Konsole.SetKonsolenModus(TKanal::Ausgabe, 1).Fehler();
    Konsole.Beep();  // no terminal, no bell
    schreiben = Konsole.WriteAusgabe(u"\u00e4\u20ac\r\n\xD800!\r\r\n\rx");
  }
  // No console, as a redirected handle is none on Windows.
  EXPECT_EQ(info, WinFehler::InvalidHandle);
  EXPECT_EQ(modus, WinFehler::InvalidHandle);
  EXPECT_EQ(setzen, WinFehler::InvalidHandle);
  EXPECT_TRUE(schreiben);
  // Lines end with LF, as the host's do; a lone CR stays.
  EXPECT_EQ(rohr.LiesAlles(), "\xC3\xA4\xE2\x82\xAC\n\xEF\xBF\xBD!\r\n\rx");
}

TEST_F(PosixTest, WriteToAClosedPipeIsAnError) {
  TRohr rohr;
  rohr.Schliesse(0);
  TErgebnis schreiben;
  {
    TUmleitung aus(STDOUT_FILENO, rohr.Fd[1]);
    schreiben = Konsole.WriteAusgabe(u"x");  // and the process lives on
  }
  EXPECT_EQ(schreiben.Fehler(), WinFehler::NoData);
}

// --- Process -------------------------------------------------------------------------------

TEST_F(PosixTest, ProgrammPfadAndArguments) {
  EXPECT_EQ(Prozess.GetProgrammPfad(), WindowsView::PfadAusNativ(fs::read_symlink("/proc/self/exe").string()));
  char programm[] = "prog", muster[] = "/tmp/*.txt", latin1[] = "caf\xE9", schalter[] = "/L:liste.dat";
  char* argv[] = {programm, muster, latin1, schalter, nullptr};
  int null = open("/dev/null", O_RDONLY);
  {
    TUmleitung ein(STDIN_FILENO, null);  // no terminal to set up
    InitPlatform(4, argv);
  }
  close(null);
  TArgumente a = Prozess.GetArgumente();
  EXPECT_FALSE(a.IsZeile);
  EXPECT_EQ(a.Liste, (std::vector<std::u16string>{u"/tmp/*.txt", u"caf\uF0E9", u"/L:liste.dat"}));
}

TEST_F(PosixTest, DatumsNamenFromTheLocaleWithoutChangingIt) {
  const char* alt = getenv("LC_ALL");
  std::string gesichert = alt ? alt : "";
  setenv("LC_ALL", "C", 1);
  std::string vorher = setlocale(LC_ALL, nullptr);
  TDatumsNamen namen = Prozess.GetDatumsNamen();
  EXPECT_EQ(setlocale(LC_ALL, nullptr), vorher);
  alt ? setenv("LC_ALL", gesichert.c_str(), 1) : unsetenv("LC_ALL");
  EXPECT_EQ(namen.KurzeTage[0], u"Sun");
  EXPECT_EQ(namen.KurzeTage[6], u"Sat");
  EXPECT_EQ(namen.KurzeMonate[0], u"Jan");
  EXPECT_EQ(namen.LangeMonate[11], u"December");
}

// --- Text ------------------------------------------------------------------------------------

TEST_F(PosixTest, UpperCaseMapsEachUnitOnItsOwn) {
  const struct {
    std::u16string ein, aus;
  } faelle[] = {
      {u"abc\u00e4\u00f6\u00fc\u00ff", u"ABC\u00c4\u00d6\u00dc\u0178"},
      {u"\u00df\ufb00", u"\u00df\ufb00"},            // no single unit to map to
      {u"\u0131\u01c6\u00b5", u"I\u01c4\u039c"},
      {u"\u03c3\u03c2\u0434", u"\u03a3\u03a3\u0414"},
      {u"\U00010428", u"\U00010428"},                 // surrogate halves stay
      {std::u16string(1, 0xD801) + u"a", std::u16string(1, 0xD801) + u"A"},
      {u"\uF061", u"\uF061"},                         // mapped names keep their code
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.ein));
    std::u16string text = f.ein;
    Prozess.UpperCase(text);
    EXPECT_EQ(text, f.aus);
  }
}

// Every unit as ICU's simple mapping has it, whatever the locale: plain
// ASCII takes a shortcut, and a Turkish locale must not change "i".
TEST_F(PosixTest, UpperCaseOfEveryUnitIsIcusSimpleMapping) {
  const char* vorher = std::setlocale(LC_ALL, nullptr);
  const std::string alt = vorher ? vorher : "C";
  for (const char* locale : {"C", "tr_TR.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::setlocale(LC_ALL, locale);
    std::u16string text(0x10000, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(i);
    Prozess.UpperCase(text);
    for (size_t i = 0; i < text.size(); ++i) {
      const UChar32 icu = u_toupper(static_cast<UChar32>(i));
      const char16_t soll = icu <= 0xFFFF ? static_cast<char16_t>(icu) : static_cast<char16_t>(i);
      if (text[i] != soll) ADD_FAILURE() << "unit " << i;
    }
  }
  std::setlocale(LC_ALL, alt.c_str());
}

TEST_F(PosixTest, AnsiIsUtf8WithWindows1252ForOtherBytes) {
  EXPECT_EQ(Prozess.DecodeAnsi("Gr\xC3\xBC\xC3\x9F" "e"), u"Gr\u00fc\u00dfe");
  EXPECT_EQ(Prozess.DecodeAnsi("Gr\xFC\xDF" "e \x80"), u"Gr\u00fc\u00dfe \u20ac");
  EXPECT_EQ(Prozess.DecodeAnsi("\xC3\xA4 \xE4"), u"\u00c3\u00a4 \u00e4");  // one bad byte: all of it 1252
  EXPECT_EQ(Prozess.DecodeAnsi(""), u"");
}

}  // namespace
