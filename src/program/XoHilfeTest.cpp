/*
 * Checks where the help pauses and how its text is laid out. Fenster sets the window height and
 * queues the keys, ShowHilfe writes into Sys.Ausgabe, and ZeilenNachPause picks out the line after
 * each prompt. The window values are globals, so the fixture saves them and puts them back around
 * each test.
 */
#include "program/XoHilfe.h"

#include <gtest/gtest.h>

#include "konsole/XoKonsole.h"
#include "system/XoHilfen.h"
#include "XoTestProgramm.h"

namespace {
// Must match the prompt in WriteHilfeZeile exactly, as the tests find a pause by searching for it.
const std::u16string Pause = u"Taste drücken zum Fortsetzen...";

class HilfeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AltKeinFenster = KeinFenster;
    AltGroesse = FensterGroesse;
    Sys.ProgrammPfad = u"C:\\Bin\\tool.exe";
    E.Logdatei = u"C:\\Bin\\tool.log";
    E.Listendatei = u"C:\\Bin\\tool.dat";
  }
  void TearDown() override {
    KeinFenster = AltKeinFenster;
    FensterGroesse = AltGroesse;
  }

  // Queues two key events for each expected pause. Shift alone must not end a pause, the blank
  // after it does; an empty queue at the end shows that both were read.
  void Fenster(int16_t zeilen, int tasten) {
    KeinFenster = false;
    FensterGroesse = {80, zeilen};
    Sys.EingabeIstKonsole = true;
    for (int i = 0; i < tasten; ++i) {
      Sys.Ereignisse.push_back(TTestKonsole::TasteUnten(0, 16));  // Shift: no character
      Sys.Ereignisse.push_back(TTestKonsole::TasteUnten(u' '));
    }
  }

  // The screen lines in front of which a pause was made.
  std::vector<std::string> ZeilenNachPause() const {
    std::vector<std::string> zeilen;
    for (size_t p = Sys.Ausgabe.find(Pause); p != std::u16string::npos; p = Sys.Ausgabe.find(Pause, p + 1)) {
      // Skips the prompt and the CR LF written after the key.
      size_t start = p + Pause.size() + 2;
      EXPECT_EQ(Sys.Ausgabe.substr(p + Pause.size(), 2), u"\r\n");
      zeilen.push_back(U8(Sys.Ausgabe.substr(start, Sys.Ausgabe.find(u"\r\n", start) - start)));
    }
    return zeilen;
  }

  TProgrammSystem Sys;
  TEinstellungen E;
  bool AltKeinFenster;
  TKoordinate AltGroesse;
};
}  // namespace

TEST_F(HilfeTest, PausesBeforeTheBlockThatFillsTheWindow) {
  // The help has 29 lines and the count starts at 4, so it ends at 33. The limit is the height
  // less 2: 35 gives 33 and pauses before the last block, 36 gives 34 and does not pause. With 16
  // the limit is 14: /L raises the count from 13 to 19, the new page starts at 6, and /? reaches
  // 14 again.
  struct Fall {
    int16_t Zeilen;
    std::vector<std::string> Pausen;
  } faelle[] = {
      {25, {"/T          =  Testlauf: zeigt jede Umbenennung an und benennt nichts um."}},
      {30, {""}},  // the empty block before the examples
      {34, {"Beispiel4: tool.exe /R /E:Umbenannt.txt"}},
      {35, {""}},  // the last, empty block
      {36, {}},
      {60, {}},
      {16, {"/L          =  In dieser Datei stehen die vorzunehmenden Ersetzungen:",
            "/? oder /H  =  Zeigt diese Hilfe."}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Zeilen);
    Sys.Ausgabe.clear();
    Sys.Ereignisse.clear();
    Fenster(f.Zeilen, static_cast<int>(f.Pausen.size()));
    ShowHilfe(false, E);
    EXPECT_EQ(ZeilenNachPause(), f.Pausen);
    EXPECT_TRUE(Sys.Ereignisse.empty()) << "every pause takes one key";
  }
}

TEST_F(HilfeTest, TinyWindowPausesBeforeEveryBlock) {
  // The help has 19 blocks. Height 4 gives the limit 2, which the start count already exceeds;
  // after a pause the count is at least 1, and the next block brings it to 2 or more.
  for (int16_t zeilen : {4, 1, 0}) {
    SCOPED_TRACE(zeilen);
    Sys.Ausgabe.clear();
    Fenster(zeilen, 19);
    ShowHilfe(false, E);
    EXPECT_EQ(ZeilenNachPause().size(), 19u);
    EXPECT_EQ(Sys.Ausgabe.substr(0, Pause.size()), Pause);
    EXPECT_TRUE(Sys.Ereignisse.empty());
  }
}

TEST_F(HilfeTest, NeverPausesWithoutAWindow) {
  Fenster(4, 0);
  // Has to follow Fenster, which sets KeinFenster to false.
  KeinFenster = true;
  ShowHilfe(false, E);
  EXPECT_EQ(Sys.Ausgabe.find(Pause), std::u16string::npos);
}

// Standard input without a console: the pause ends at once.
TEST_F(HilfeTest, PauseEndsWhenNoKeyCanBeRead) {
  Fenster(25, 0);
  // Also after Fenster, which sets this to true.
  Sys.EingabeIstKonsole = false;
  ShowHilfe(false, E);
  EXPECT_EQ(ZeilenNachPause().size(), 1u);
}

TEST_F(HilfeTest, LayoutAndValues) {
  E.Logdatei = u"D:\\x\\prot.log";
  E.Listendatei = u"liste2.dat";
  Sys.ProgrammPfad = u"Z:\\opt\\umbenenner";
  ShowHilfe(true, E);
  ASSERT_EQ(Sys.Ausgabe.substr(0, 6), u"<BEEP>");
  EXPECT_EQ(Sys.Beeps, 1);
  TStringList zeilen = SplitZeilen(Sys.Ausgabe.substr(6));
  // Stops on a wrong count, since the lines below are read by index.
  ASSERT_EQ(zeilen.size(), 29u);
  EXPECT_EQ(U8(zeilen[2]),
            "Syntax: umbenenner <Indatei> [/E:Logdatei] [/G] [/L:Listendatei] [/R] [/T] [/V] [/D|/O] [/?|/H]");
  EXPECT_EQ(U8(zeilen[6]), "               gespeichert. Standardmäßig wird die Datei \"prot.log\"");
  EXPECT_EQ(U8(zeilen[11]), "               Standardmäßig wird die Listendatei \"liste2.dat\" im");
  EXPECT_EQ(U8(zeilen[16]), "               \"prot.log\" im Programmordner. Mit /E: kann eine andere");
  EXPECT_EQ(U8(zeilen[18]), "/T          =  Testlauf: zeigt jede Umbenennung an und benennt nichts um.");
  EXPECT_EQ(U8(zeilen[19]), "/V          =  Es werden auch Unterordner durchsucht.");
  EXPECT_EQ(U8(zeilen[27]), "Beispiel4: umbenenner /R /E:Umbenannt.txt");
  EXPECT_EQ(zeilen[28], u"");
  // "=" in column 13, the description from column 16, continuation lines
  // aligned with it.
  for (size_t i = 4; i <= 22; ++i) {
    SCOPED_TRACE(U8(zeilen[i]));
    const auto& z = zeilen[i];
    if (z.substr(0, 15) == std::u16string(15, u' '))
      EXPECT_NE(z[15], u' ');
    else
      EXPECT_TRUE(z.substr(11, 4) == u" =  " && z[15] != u' ');
  }
}
