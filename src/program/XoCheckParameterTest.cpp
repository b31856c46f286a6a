/*
 * Runs CheckParameter on a test system and compares its outcome, the settings it returns and the
 * console output. A case starts with Neu, which takes fresh defaults from InitProgramm; Check then
 * sets the arguments and calls Pruefe, which stores the result in Ergebnis and E. In the tables
 * the expected help comes from ShowHilfe itself, so they pin when the help appears and not its
 * wording. Files lie in a temp folder, and tests of relative names make it, or Musik in it, the
 * current folder.
 */
#include "program/XoCheckParameter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "program/XoHilfe.h"
#include "program/XoProgramm.h"
#include "XoTestProgramm.h"

namespace {
// Makes a folder the current folder for the length of a test.
class TAktuellerOrdner {
 public:
  // The initialiser reads the old folder before the body changes it; the other way round there
  // would be nothing to go back to.
  explicit TAktuellerOrdner(const std::filesystem::path& ordner) : FAlt(std::filesystem::current_path()) {
    std::filesystem::current_path(ordner);
  }
  // A guard local to a test ends before the fixture's Temp, so the temp folder is no longer the
  // current one when Temp goes.
  ~TAktuellerOrdner() { std::filesystem::current_path(FAlt); }

 private:
  std::filesystem::path FAlt;
};
// A program file prog.exe in a temp folder that holds its default list
// file, a folder Musik with a file a.mp3, and a list file liste.dat.
class CheckParameterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Temp.Datei(u"prog.dat", "S a\r\nE b\r\n");
    Temp.Ordner(u"Musik");
    Temp.Datei(u"Musik\\a.mp3");
    Temp.Datei(u"liste.dat");
    // Must be set before Neu: the default prog.dat and prog.log take their folder and base name
    // from this path.
    Sys.ProgrammPfad = Temp.Pfad() + u"prog.exe";
    Neu();
  }

  // The settings as the program starts, without the banner's output.
  void Neu() {
    Vorgaben = InitProgramm();
    E = Vorgaben;
    Sys.Ausgabe.clear();
  }

  // Checks the arguments; true when the run is to go on. E holds the
  // settings as far as the check got.
  bool Check(std::vector<std::u16string> argumente) {
    Sys.SetArgumente(std::move(argumente));
    return Pruefe();
  }

  // Kept apart from Check so that a test can set a raw command line first. Outcome and settings
  // are stored for a failed check too.
  bool Pruefe() {
    TPruefung p = CheckParameter(Sys, Vorgaben);
    Ergebnis = p.Ergebnis;
    E = p.Einstellungen;
    return Ergebnis == TPruefErgebnis::Laufen;
  }

  // The help screen as ShowHilfe writes it with the settings as they are.
  std::u16string Hilfe() {
    // Sys.Ausgabe is also the output under test, so it is set aside and put back. E must already
    // hold the settings of the check, because the help names its log and list files.
    std::u16string bisher = std::move(Sys.Ausgabe);
    Sys.Ausgabe.clear();
    ShowHilfe(false, E);
    std::u16string hilfe = std::move(Sys.Ausgabe);
    Sys.Ausgabe = std::move(bisher);
    return hilfe;
  }

  // Adds no separator: Temp.Pfad() has to end in a backslash.
  std::u16string Pfad(std::u16string_view name) const { return Temp.Pfad() + std::u16string(name); }

  TTempOrdner Temp;
  TProgrammSystem Sys;
  TEinstellungen Vorgaben, E;
  TPruefErgebnis Ergebnis = TPruefErgebnis::Laufen;
};

}  // namespace

TEST_F(CheckParameterTest, EverySwitchSetsItsValue) {
  // An empty file name stands for the default prog.dat or prog.log, "<leer>" for a log name that
  // is really empty, as a bare /E sets it. /D gives 1, /O gives 2, both or neither give 3; a
  // second /O leaves 3 and does not add up to 5. The colon may be left out, so /Extra is /E with
  // the value xtra, and one argument may hold two switches.
  struct Fall {
    std::vector<std::u16string> Schalter;
    bool Ruecksetzen, Unterordner, GrossKlein;
    int32_t Bereich;
    std::u16string Listendatei, Logdatei;
  } faelle[] = {
      {{}, false, false, false, 3, u"", u""},
      {{u"/v"}, false, true, false, 3, u"", u""},
      {{u"/V", u"/g"}, false, true, true, 3, u"", u""},
      {{u"/d"}, false, false, false, 1, u"", u""},
      {{u"/o"}, false, false, false, 2, u"", u""},
      {{u"/D", u"/O"}, false, false, false, 3, u"", u""},
      {{u"/O", u"/D", u"/O"}, false, false, false, 3, u"", u""},
      {{u"/L:liste.dat"}, false, false, false, 3, u"liste.dat", u""},
      {{u"/lliste.dat"}, false, false, false, 3, u"liste.dat", u""},
      {{u"/L:x.dat", u"/L:liste.dat"}, false, false, false, 3, u"liste.dat", u""},
      {{u"/E:a.log"}, false, false, false, 3, u"", u"a.log"},
      {{u"/e"}, false, false, false, 3, u"", u"<leer>"},
      {{u"/Extra"}, false, false, false, 3, u"", u"xtra"},
      {{u"/L:liste.dat/E:b.log"}, false, false, false, 3, u"liste.dat", u"b.log"},
  };
  // The relative liste.dat is looked for in the current folder, so the /L cases need this. x.dat
  // need not exist: the last /L replaces it before the file is looked for.
  TAktuellerOrdner aktuell(Temp.Nativ());
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Schalter.empty() ? u"-" : f.Schalter[0]));
    Neu();
    std::vector<std::u16string> argumente = f.Schalter;
    argumente.insert(argumente.begin(), Pfad(u"Musik\\*.mp3"));
    EXPECT_TRUE(Check(argumente)) << U8(Sys.Ausgabe);
    EXPECT_EQ(E.Ruecksetzen, f.Ruecksetzen);
    EXPECT_EQ(E.Unterordner, f.Unterordner);
    EXPECT_EQ(E.GrossKlein, f.GrossKlein);
    EXPECT_EQ(E.Bereich, f.Bereich);
    EXPECT_EQ(U8(E.Listendatei), U8(f.Listendatei.empty() ? Pfad(u"prog.dat") : f.Listendatei));
    EXPECT_EQ(U8(E.Logdatei), U8(f.Logdatei.empty()            ? Pfad(u"prog.log")
                               : f.Logdatei == u"<leer>" ? u""
                                                         : f.Logdatei));
  }
}

TEST_F(CheckParameterTest, SwitchValuesKeepTheirFormAndMayFail) {
  // Just one colon is taken off, so /L::liste.dat asks for ":liste.dat". A /L without a value
  // replaces the default by an empty name and fails, whereas a bare /E passes.
  struct Fall {
    std::u16string Schalter, Listendatei;
  } faelle[] = {
      {u"/L::liste.dat", u":liste.dat"},
      {u"/L", u""},
      {u"/L:", u""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Schalter));
    Neu();
    EXPECT_FALSE(Check({Pfad(u"Musik\\*.mp3"), f.Schalter}));
    EXPECT_EQ(Ergebnis, TPruefErgebnis::Fehlt);
    EXPECT_EQ(U8(E.Listendatei), U8(f.Listendatei));
    EXPECT_EQ(U8(Sys.Ausgabe), U8(u"<BEEP>Die Listendatei \"" + f.Listendatei + u"\" existiert nicht!\r\n"));
  }
}

// Help switches and unknown switches end the loop in command-line order,
// before any file argument is looked at.
TEST_F(CheckParameterTest, HelpAndUnknownSwitches) {
  // The first help or unknown switch decides: /? before /Z gives the help, /Z before /? the fault.
  // /V, /G and /R take no value, so they are unknown once text follows them, and /rx is reported
  // as /Rx.
  struct Fall {
    std::vector<std::u16string> Argumente;
    std::u16string Meldung;  // empty: the help alone, without a beep
  } faelle[] = {
      {{u"/?"}, u""},
      {{u"/h", u"a", u"b"}, u""},
      {{u"/?", u"/Z"}, u""},
      {{u"/Z", u"/?"}, u"Der Parameter \"/Z\" existiert nicht!"},
      {{u"x", u"/Vx"}, u"Der Parameter \"/Vx\" existiert nicht!"},
      {{u"/Gx"}, u"Der Parameter \"/Gx\" existiert nicht!"},
      {{u"/"}, u"Der Parameter \"/\" existiert nicht!"},
      {{u"/r", u"/rx"}, u"Der Parameter \"/Rx\" existiert nicht!"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Argumente[0]));
    Neu();
    EXPECT_FALSE(Check(f.Argumente));
    EXPECT_EQ(Ergebnis, f.Meldung.empty() ? TPruefErgebnis::Hilfe : TPruefErgebnis::Aufruffehler);
    // Hilfe() has to run after Check, since it prints with the settings in E. On a fault the order
    // is beep, help, message, which leaves the message at the bottom of the screen.
    std::u16string erwartet = f.Meldung.empty() ? Hilfe() : u"<BEEP>" + Hilfe() + f.Meldung + u"\r\n";
    EXPECT_EQ(U8(Sys.Ausgabe), U8(erwartet));
  }
}

TEST_F(CheckParameterTest, HelpShowsTheListAndLogFilesSetBeforeIt) {
  // /X is unknown and ends the loop after both values are set. The help shows just the file name
  // of the list path, and neither file has to exist.
  EXPECT_FALSE(Check({u"/L:c:\\x\\liste2.dat", u"/E:prot.log", u"/X"}));
  EXPECT_NE(Sys.Ausgabe.find(u"Standardmäßig wird die Listendatei \"liste2.dat\" im"), std::u16string::npos);
  EXPECT_NE(Sys.Ausgabe.find(u"Standardmäßig wird die Datei \"prot.log\""), std::u16string::npos);
  // The leading blanks tell this line of the /R entry from the one of the /E entry, which names
  // prot.log too.
  EXPECT_NE(Sys.Ausgabe.find(u"               \"prot.log\" im Programmordner."), std::u16string::npos);
}

// With several faults, only the first in the order of the checks is told.
TEST_F(CheckParameterTest, FaultsAreReportedInTheirOrder) {
  // MitHilfe marks a wrong call, which shows the help and gives Aufruffehler; NurBeep marks
  // something missing, which gives Fehlt and the message alone.
  enum TArt { MitHilfe, NurBeep };
  std::u16string fehltOrdner = Pfad(u"fehlt\\*.mp3");
  std::u16string musik = Pfad(u"Musik\\*.mp3");
  // Rows with two faults fix the order: the file arguments come before the list file, and the list
  // file before the folder. A file in a folder's place, as in a.mp3\*.*, counts as a missing
  // folder.
  struct Fall {
    std::vector<std::u16string> Argumente;
    TArt Art;
    std::u16string Meldung;
  } faelle[] = {
      {{}, MitHilfe, u"Es muss eine Indatei oder /R angegeben werden!"},
      {{u"/L:fehlt.dat", u"/V"}, MitHilfe, u"Es muss eine Indatei oder /R angegeben werden!"},
      {{u"/R", u"x"}, MitHilfe, u"Wenn /R gesetzt ist, darf keine Datei angegeben werden!"},
      {{u"/R"}, NurBeep, u"Die Logdatei \"" + Pfad(u"prog.log") + u"\" existiert nicht!"},
      {{u"/R", u"/E:fehlt.log"}, NurBeep, u"Die Logdatei \"fehlt.log\" existiert nicht!"},
      {{musik, u"b", u"/L:fehlt.dat"}, MitHilfe, u"Es muss eine Indatei oder Wildcards angegeben werden!"},
      {{fehltOrdner, u"/L:fehlt.dat"}, NurBeep, u"Die Listendatei \"fehlt.dat\" existiert nicht!"},
      {{u"q:\\fehlt\\*.mp3"}, NurBeep, u"Das Laufwerk Q: ist nicht betriebsbereit!"},
      {{fehltOrdner}, NurBeep, u"Der Ordner \"" + Pfad(u"fehlt\\") + u"\" existiert nicht!"},
      {{Pfad(u"Musik\\a.mp3\\*.*")}, NurBeep, u"Der Ordner \"" + Pfad(u"Musik\\a.mp3\\") + u"\" existiert nicht!"},
  };
  // Makes q:\fehlt fail as a drive and not as a missing folder.
  Sys.ToteLaufwerke = {u"Q:\\"};
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Meldung));
    Neu();
    EXPECT_FALSE(Check(f.Argumente));
    EXPECT_EQ(Ergebnis, f.Art == MitHilfe ? TPruefErgebnis::Aufruffehler : TPruefErgebnis::Fehlt);
    std::u16string erwartet = (f.Art == MitHilfe ? u"<BEEP>" + Hilfe() : u"<BEEP>") + f.Meldung + u"\r\n";
    EXPECT_EQ(U8(Sys.Ausgabe), U8(erwartet));
  }
}

TEST_F(CheckParameterTest, UndoModeChecksTheCurrentDrive) {
  // /R needs an existing log, which SetUp does not make; a single x is enough for the check.
  Temp.Datei(u"prog.log", "x");
  EXPECT_TRUE(Check({u"/R", u"/V"}));
  EXPECT_TRUE(E.Ruecksetzen);
  // Without a file argument Indatei becomes a bare *.* with no folder.
  EXPECT_EQ(U8(E.Indatei), "*.*");
  EXPECT_EQ(E.Bereich, 3);
  EXPECT_EQ(U8(Sys.Ausgabe), "");

  // The list file is not looked at in undo mode.
  Neu();
  EXPECT_TRUE(Check({u"/R", u"/L:fehlt.dat"}));
}

TEST_F(CheckParameterTest, UndoModeWithADriveThatDoesNotAnswer) {
  Temp.Datei(u"prog.log", "x");
  // The bare *.* names no drive, so the root is a lone backslash and the message has nothing
  // between its two blanks.
  Sys.ToteLaufwerke = {u"\\"};
  EXPECT_FALSE(Check({u"/R"}));
  EXPECT_EQ(U8(Sys.Ausgabe), "<BEEP>Das Laufwerk  ist nicht betriebsbereit!\r\n");
}

TEST_F(CheckParameterTest, IndateiIsExpandedAndNormalised) {
  Temp.Datei(u"Musik\\b[1].mp3");
  // The default list file is still found from here because prog.dat is named by its full path.
  TAktuellerOrdner aktuell(Temp.Nativ(u"Musik"));
  // A folder, with or without a closing backslash, gets *.* appended, while an existing file stays
  // as named. Dot parts are resolved, and square brackets are plain characters. The last row is a
  // drive root, which must not get a second backslash.
  struct Fall {
    std::u16string Argument, Indatei;
  } faelle[] = {
      {u"*.mp3", Pfad(u"Musik\\*.mp3")},
      {u".", Pfad(u"Musik\\*.*")},
      {u"..\\Musik", Pfad(u"Musik\\*.*")},
      {Pfad(u"Musik"), Pfad(u"Musik\\*.*")},
      {Pfad(u"Musik\\"), Pfad(u"Musik\\*.*")},
      {Pfad(u"Musik\\a.mp3"), Pfad(u"Musik\\a.mp3")},
      {u"b[1].mp3", Pfad(u"Musik\\b[1].mp3")},
      {u"..\\Musik\\.\\?.mp3", Pfad(u"Musik\\?.mp3")},
      {Temp.Pfad().substr(0, 3), Temp.Pfad().substr(0, 3) + u"*.*"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Argument));
    Neu();
    EXPECT_TRUE(Check({f.Argument}));
    EXPECT_EQ(U8(E.Indatei), U8(f.Indatei));
    EXPECT_EQ(U8(Sys.Ausgabe), "");
  }
}

// The first file argument counts; its expansion is kept even when a later
// check fails.
TEST_F(CheckParameterTest, ListFileIsLookedForRelativeToTheCurrentFolder) {
  // liste.dat lies one folder above Musik, so the bare name fails and ..\liste.dat is found.
  // Unlike Indatei, Listendatei stays as typed.
  TAktuellerOrdner aktuell(Temp.Nativ(u"Musik"));
  EXPECT_FALSE(Check({u"*.mp3", u"/L:liste.dat"}));
  EXPECT_EQ(U8(E.Indatei), U8(Pfad(u"Musik\\*.mp3")));
  EXPECT_EQ(U8(Sys.Ausgabe), "<BEEP>Die Listendatei \"liste.dat\" existiert nicht!\r\n");

  Neu();
  EXPECT_TRUE(Check({u"*.mp3", u"/L:..\\liste.dat"}));
  EXPECT_EQ(U8(E.Listendatei), "..\\liste.dat");
}

// Windows hands over the whole line: it goes through the same splitting.
TEST_F(CheckParameterTest, ReadsAWindowsCommandLine) {
  // The quoted program path holds a blank and must not count as a file argument. /v follows a
  // closing quote directly and is still a switch of its own.
  Sys.SetKommandozeile(u"\"C:\\Program Files\\prog.exe\" \"" + Pfad(u"Musik") + u"\"/v /d");
  EXPECT_TRUE(Pruefe());
  EXPECT_TRUE(E.Unterordner);
  EXPECT_EQ(E.Bereich, 1);
  EXPECT_EQ(U8(E.Indatei), U8(Pfad(u"Musik\\*.*")));
}
