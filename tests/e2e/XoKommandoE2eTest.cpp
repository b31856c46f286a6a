// The command line end to end: help, refusals, the settings echo.
#include <gtest/gtest.h>

#include "XoE2e.h"

namespace {
// Works on its own copy, so the caller's string stays as it is. The search goes on behind the
// inserted text, so neu may contain alt, as it does in HelpPagesOnATerminal, without being
// replaced again. alt must not be empty: an empty string is found at every position and the loop
// would not end.
std::string Ersetze(std::string text, const std::string& alt, const std::string& neu) {
  for (size_t p = text.find(alt); p != std::string::npos; p = text.find(alt, p + neu.size()))
    text.replace(p, alt.size(), neu);
  return text;
}

class KommandoE2e : public TE2e {
 protected:
  // The help screen for this program, with the file-name parts of the log
  // and list file.
  std::string Hilfe(const std::string& log = {}, const std::string& liste = {}) const {
    // The names in braces are filled in below. {RUECK} stands at the start of a line without
    // indent or line end because its replacement brings both.
    std::string text =
        "Dieses Programm ersetzt Strings in Datei- und Ordnernamen.\r\n"
        "\r\n"
        "Syntax: {P} <Indatei> [/E:Logdatei] [/G] [/L:Listendatei] [/R] [/T] [/V] [/D|/O] [/?|/H]\r\n"
        "\r\n"
        "Indatei     =  Zu verändernder Datei-, Ordnername oder Wildcards (*?).\r\n"
        "/E          =  In diese Datei werden alle umbenannten Datei- und Ordnernamen\r\n"
        "               gespeichert. Standardmäßig wird die Datei \"{LOG}\"\r\n"
        "               {LOGORT}\r\n"
        "/G          =  Groß-/Kleinschreibung beachten.\r\n"
        "/L          =  In dieser Datei stehen die vorzunehmenden Ersetzungen:\r\n"
        "               Suchstring mit \"S ...\", Ersetzungsstring mit \"E ...\".\r\n"
        "               Standardmäßig wird die Listendatei \"{LIST}\" im\r\n"
        "               {LISTORT}\r\n"
        "               Ein Anführungszeichen (\") am Anfang oder Ende im \"S\"-String\r\n"
        "               bedeutet Anfang oder Ende des Namens.\r\n"
        "/R          =  Setzt den letzten Ersetzungsdurchgang zurück aus der Datei\r\n"
        "{RUECK}"
        "/T          =  Testlauf: zeigt jede Umbenennung an und benennt nichts um.\r\n"
        "/V          =  Es werden auch Unterordner durchsucht.\r\n"
        "/D oder /O  =  /D wandelt nur Datei- und /O nur Ordnernamen um. Wird keiner der\r\n"
        "               Parameter angegeben, werden Datei- und Ordnernamen umgewandelt.\r\n"
        "/? oder /H  =  Zeigt diese Hilfe.\r\n"
        "\r\n"
        "Beispiel1: {P} a:\\Test\\*.txt /G /V\r\n"
        "Beispiel2: {P} d:\\Musik\\*.mp3 /L:Ersetzungen.dat /V\r\n"
        "Beispiel3: {P} h:\\Lieder\\*.* /D /G /V\r\n"
        "Beispiel4: {P} /R /E:Umbenannt.txt\r\n"
        "\r\n";
    // Cuts at the first dot: x.exe gives x. A name without a dot stays whole, since substr then
    // gets npos as its length.
    std::string basis = ProgrammName().substr(0, ProgrammName().find('.'));
    // Natively, without a list beside the program, the files lie in the
    // user's folders, and the help names them.
    const bool ordner = Nutzerordner();
    text = Ersetze(text, "{LOGORT}", ordner ? "im Ordner \"~/.local/state/umbenenner\" angelegt." : "im Programmordner angelegt.");
    text = Ersetze(text, "{LISTORT}", ordner ? "Ordner \"~/.config/umbenenner\" geladen." : "Programmordner geladen.");
    // Must come before {LOG} is filled in, because both texts contain {LOG} themselves; in the
    // other order the placeholder would stay in the expected help.
    text = Ersetze(text, "{RUECK}",
                   ordner ? "               \"{LOG}\" im Ordner \"~/.local/state/umbenenner\".\r\n"
                            "               Mit /E: kann eine andere Datei angegeben werden.\r\n"
                          : "               \"{LOG}\" im Programmordner. Mit /E: kann eine andere\r\n"
                            "               Datei angegeben werden.\r\n");
    // An empty argument stands for the default name, built from the program's name.
    text = Ersetze(text, "{LOG}", log.empty() ? basis + ".log" : log);
    text = Ersetze(text, "{LIST}", liste.empty() ? basis + ".dat" : liste);
    return Ersetze(text, "{P}", ProgrammName());
  }

  // Looks at the disk on each call, so a test that creates bin/umbenenner.dat changes what
  // Hilfe(), Liste() and Log() return from then on. Under Wine it is false in any case.
  bool Nutzerordner() const { return !IstWine() && !Existiert("bin/umbenenner.dat"); }
  // The default list and log file.
  std::string Liste() const {
    return WinPfad(Nutzerordner() ? "heim\\.config\\umbenenner\\umbenenner.dat" : "bin\\umbenenner.dat");
  }
  std::string Log() const {
    return WinPfad(Nutzerordner() ? "heim\\.local\\state\\umbenenner\\umbenenner.log" : "bin\\umbenenner.log");
  }

  // The output after the banner begins with erwartet (what follows belongs
  // to the run).
  void ErwarteAnfang(const TLauf& lauf, const std::string& erwartet) const {
    EXPECT_EQ(lauf.ExitCode, 0);
    std::string ist = NachKopf(lauf);
    // The length comes from the encoded text, the form the output is in, not from the literal.
    // Output that is too short gives a shorter string, which fails the comparison.
    EXPECT_EQ(ist.substr(0, Kodiere(erwartet).size()), Kodiere(erwartet)) << Sichtbar(AlsUtf8(ist));
  }
};
}  // namespace

// The arguments after the switch would be refused on their own (two files, an unknown /X), yet
// only the help is expected: a help switch in front ends the matter.
TEST_P(KommandoE2e, HelpSwitchesShowTheHelpAlone) {
  for (const char* schalter : {"/?", "/H", "/h"}) {
    SCOPED_TRACE(schalter);
    ErwarteNachKopf(Starte({schalter, "a", "b", "/X"}), Hilfe());
  }
}

// The table also fixes the order and spelling of refusals: /z before /? is refused although help
// is asked for, and is reported as /Z, while the x in /Vx keeps its case. Each refusal ends with
// exit code 2.
TEST_P(KommandoE2e, RefusalsWithTheHelpFirst) {
  struct Fall {
    std::vector<std::string> Argumente;
    std::string Meldung;
  } faelle[] = {
      {{}, "Es muss eine Indatei oder /R angegeben werden!"},
      {{"/V", "/g"}, "Es muss eine Indatei oder /R angegeben werden!"},
      {{"*.mp3", "/Vx"}, "Der Parameter \"/Vx\" existiert nicht!"},
      {{"/z", "/?"}, "Der Parameter \"/Z\" existiert nicht!"},
      {{"/r", "*.mp3"}, "Wenn /R gesetzt ist, darf keine Datei angegeben werden!"},
      {{"a", "b"}, "Es muss eine Indatei oder Wildcards angegeben werden!"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Meldung);
    // Natively two file arguments are what the shell made of a wildcard.
    if (!IstWine() && f.Argumente.size() == 2 && f.Argumente[0] == "a")
      ErwarteNachKopf(Starte(f.Argumente),
                      "Es wurden 2 Dateien angegeben: Die Shell hat wohl Wildcards durch passende Dateinamen ersetzt.\r\n"
                      "Wildcards gehören in Anführungszeichen, zum Beispiel: umbenenner '*'\r\n",
                      2);
    else
      ErwarteNachKopf(Starte(f.Argumente), Hilfe() + f.Meldung + "\r\n", 2);
  }
}

// Switches processed before the faulty one show in the help.
TEST_P(KommandoE2e, HelpNamesTheFilesGivenBeforeAnUnknownSwitch) {
  // /E gets a path with drive and folder, but the help is expected to show only its last part,
  // prot.log.
  ErwarteNachKopf(Starte({"/L:liste2.dat", "/E:c:\\x\\prot.log", "/X"}),
                  Hilfe("prot.log", "liste2.dat") + "Der Parameter \"/X\" existiert nicht!\r\n", 2);
}

// These command lines are well formed but cannot be carried out: the message comes without the
// help, and the exit code is 1 instead of 2.
TEST_P(KommandoE2e, MissingFilesDrivesAndFolders) {
  // The last two cases name this list, so that they fail at the drive and the folder and not at a
  // missing list.
  SchreibeDatei("liste.dat", "S a\r\nE b\r\n");
  struct Fall {
    std::vector<std::string> Argumente;
    std::string Meldung;
  } faelle[] = {
      {{"/R"}, "Die Logdatei \"" + Log() + "\" existiert nicht!"},
      {{"/R", "/E:fehlt.log"}, "Die Logdatei \"fehlt.log\" existiert nicht!"},
      {{"*.mp3"}, "Die Listendatei \"" + Liste() + "\" existiert nicht!" +
                      (Nutzerordner() ? "\r\nDie Listendatei gehört in den Ordner ~/.config/umbenenner (oder "
                                        "/L:Listendatei angeben)."
                                      : "")},
      {{"*.mp3", "/L:fehlt.dat"}, "Die Listendatei \"fehlt.dat\" existiert nicht!"},
      {{"q:\\Musik\\*.mp3", "/L:liste.dat"}, "Das Laufwerk Q: ist nicht betriebsbereit!"},
      {{"fehlt\\*.mp3", "/L:liste.dat"}, "Der Ordner \"" + WinPfad("fehlt\\") + "\" existiert nicht!"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Meldung);
    ErwarteNachKopf(Starte(f.Argumente), f.Meldung + "\r\n", 1);
  }
}

// A valid command line runs: the echo of the settings, the run (nothing to
// rename here) and the summary.
TEST_P(KommandoE2e, AValidCommandLineRuns) {
  SchreibeDatei("liste.dat", "S a\r\nE b\r\n");
  LegeOrdnerAn("Musik");
  std::string log = Log();
  // Calls Log() when it is used, not here, so the second run below gets the log's new place.
  auto lauf = [&] {
    return "Umbenennung läuft...\r\n"
           "Speichere Logdatei \"" + Log() + "\"...OK.\r\n"
           "\r\n"
           "Umbenannte Dateien: 0  |  Umbenannte Ordner: 0\r\n";
  };
  // Switches count in either case. The Indatei is echoed as a full path, the list given with /L as
  // it was typed.
  ErwarteNachKopf(Starte({"Musik\\*.mp3", "/v", "/G", "/d", "/L:liste.dat"}),
                  "Indatei: \"" + WinPfad("Musik\\*.mp3") + "\"\r\n"
                  "Umbenennen: Nur Dateien\r\n"
                  "Groß-/Kleinschreibung beachten: Ja\r\n"
                  "Unterverzeichnisse: Ja\r\n"
                  "Listendatei: \"liste.dat\"\r\n"
                  "Logdatei: \"" + log + "\"\r\n"
                  "\r\n" + lauf());
  SchreibeDatei("bin/umbenenner.dat", "S a\r\nE b\r\n");
  log = Log();
  // Started in bin, so ..\Musik leads to the test's Musik folder. A folder without wildcards is
  // echoed with \*.* added, and without /L the default list appears with its full path.
  ErwarteNachKopf(Starte({"..\\Musik", "/O"}, "bin"),
                  "Indatei: \"" + WinPfad("Musik\\*.*") + "\"\r\n"
                  "Umbenennen: Nur Ordner\r\n"
                  "Groß-/Kleinschreibung beachten: Nein\r\n"
                  "Unterverzeichnisse: Nein\r\n"
                  "Listendatei: \"" + WinPfad("bin\\umbenenner.dat") + "\"\r\n"
                  "Logdatei: \"" + log + "\"\r\n"
                  "\r\n" + lauf());
}

// In undo mode the echo names only the mode and the log file.
TEST_P(KommandoE2e, UndoEchoesModeAndLogFile) {
  // Just the byte order mark of UTF-16 LE: the log exists but holds no entry to undo.
  SchreibeDatei("prot.log", "\xFF\xFE");
  ErwarteAnfang(Starte({"/R", "/E:prot.log"}), "Rücksetzen: Ja\r\nLogdatei: \"prot.log\"\r\n\r\n");
}

// On a terminal the help pauses before the block that would fill the window
// and goes on after a key; the beep comes before the help.
TEST_P(KommandoE2e, HelpPagesOnATerminal) {
  if (IstWine()) GTEST_SKIP() << "terminal runs are native only";
  const std::string pause = "Taste drücken zum Fortsetzen...";
  // The help has 29 lines. With 25 rows the pause is expected after 18 of them, with 30 rows after
  // 23; 36 rows take the whole help below the banner.
  struct Fall {
    int Zeilen;
    std::vector<std::string> Argumente;
    std::string VorDerPause;  // empty: no pause
    std::string Nachher;
  } faelle[] = {
      {25, {"/?"}, "/T          =", ""},
      {30, {"/H"}, "\r\nBeispiel1:", ""},  // before the empty line
      {36, {"/?"}, "", ""},
      {60, {}, "", "Es muss eine Indatei oder /R angegeben werden!\r\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Zeilen);
    std::vector<TTerminalSchritt> schritte;
    // Answers the pause with a space once its text has appeared.
    if (!f.VorDerPause.empty()) schritte.push_back({pause, 0, " "});
    TLauf lauf = StarteMitTerminal(f.Argumente, f.Zeilen, 80, schritte);
    // The terminal shows every line end as CR LF.
    lauf.Ausgabe = Ersetze(lauf.Ausgabe, "\r\n", "\n");
    std::string erwartet = Hilfe();
    // The pause text stays in the output as a line of its own. For 30 rows the search text starts
    // with two line ends, that of the /? line and the empty line, so the pause lands between them.
    if (!f.VorDerPause.empty()) erwartet = Ersetze(erwartet, "\r\n" + f.VorDerPause, "\r\n" + pause + "\r\n" + f.VorDerPause);
    // No arguments means a refusal here, and on a terminal that beeps; RefusalsWithTheHelpFirst
    // expects the same refusal without the beep.
    if (f.Argumente.empty()) erwartet = "\a" + erwartet;
    ErwarteNachKopf(lauf, erwartet + f.Nachher, f.Argumente.empty() ? 2 : 0);
  }
}

// googletest runs TEST_P bodies only for a suite that is instantiated with parameters.
XO_E2E_VARIANTEN(KommandoE2e);
