#include "program/XoErgebnis.h"

#include <gtest/gtest.h>

#include "program/XoLaufdaten.h"
#include "XoTestHilfen.h"

TEST(GroupTausender, PutsADotBeforeEveryGroupOfThree) {
  struct Fall {
    int32_t Zahl;
    const char* Text;
  } faelle[] = {{0, "0"},          {7, "7"},           {999, "999"},           {1000, "1.000"},
                {12345, "12.345"}, {123456, "123.456"}, {1234567, "1.234.567"}, {2147483647, "2.147.483.647"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Zahl);
    EXPECT_EQ(U8(GroupTausender(f.Zahl)), f.Text);
  }
}

TEST(GroupTausender, NegativeNumbersKeepTheirSignInFront) {
  EXPECT_EQ(U8(GroupTausender(-123)), "-123");
  EXPECT_EQ(U8(GroupTausender(-1234)), "-1.234");
  EXPECT_EQ(U8(GroupTausender(INT32_MIN)), "-2.147.483.648");
}

namespace {
class ErgebnisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLaufdaten();
    Indatei = u"Z:\\m\\*.mp3";
    Bereich = 3;
    Listendatei = u"liste.dat";
    Logdatei = u"Z:\\bin\\umbenenner.log";
  }
  TTestKonsole Konsole;
};
}  // namespace

TEST_F(ErgebnisTest, EchoOfARenameRun) {
  struct Fall {
    int32_t Bereich;
    bool GrossKlein, Unterordner;
    const char* Zeilen;
  } faelle[] = {
      {3, false, false, "Dateien und Ordner\r\nGroß-/Kleinschreibung beachten: Nein\r\nUnterverzeichnisse: Nein"},
      {1, true, false, "Nur Dateien\r\nGroß-/Kleinschreibung beachten: Ja\r\nUnterverzeichnisse: Nein"},
      {2, false, true, "Nur Ordner\r\nGroß-/Kleinschreibung beachten: Nein\r\nUnterverzeichnisse: Ja"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Bereich);
    Konsole.Ausgabe.clear();
    Bereich = f.Bereich;
    GrossKlein = f.GrossKlein;
    Unterordner = f.Unterordner;
    ShowEinstellungen();
    EXPECT_EQ(U8(Konsole.Ausgabe), std::string("Indatei: \"Z:\\m\\*.mp3\"\r\nUmbenennen: ") + f.Zeilen +
                                       "\r\nListendatei: \"liste.dat\"\r\n"
                                       "Logdatei: \"Z:\\bin\\umbenenner.log\"\r\n\r\n");
  }
}

TEST_F(ErgebnisTest, EchoOfAnUndoRun) {
  Ruecksetzen = true;
  Logdatei = u"..\\alt.log";
  ShowEinstellungen();
  EXPECT_EQ(U8(Konsole.Ausgabe), "Rücksetzen: Ja\r\nLogdatei: \"..\\alt.log\"\r\n\r\n");
}

TEST_F(ErgebnisTest, Summary) {
  struct Fall {
    bool Ruecksetzen, Abbruch;
    int32_t Dateien, Ordner;
    const char* Text;
  } faelle[] = {
      {false, false, 0, 0, "Umbenannte Dateien: 0  |  Umbenannte Ordner: 0\r\n"},
      {false, false, 1234, 5, "Umbenannte Dateien: 1.234  |  Umbenannte Ordner: 5\r\n"},
      {false, true, 3, 1000000,
       "Es wurde durch den Benutzer abgebrochen!\r\nUmbenannte Dateien: 3  |  Umbenannte Ordner: 1.000.000\r\n"},
      {true, false, 12, 0, "Rückumbenannte Dateien: 12  |  Rückumbenannte Ordner: 0\r\n"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Text);
    Konsole.Ausgabe.clear();
    Ruecksetzen = f.Ruecksetzen;
    Abbruch = f.Abbruch;
    AnzahlDateien = f.Dateien;
    AnzahlOrdner = f.Ordner;
    ShowErgebnis();
    EXPECT_EQ(U8(Konsole.Ausgabe), f.Text);
  }
}
