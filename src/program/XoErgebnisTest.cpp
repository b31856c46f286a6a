/*
 * Compares the console text of ShowEinstellungen and ShowErgebnis with whole expected strings, so
 * a changed word, line or line end fails. The tests fill the fixture's E and Z by hand and read
 * the output from Konsole; no rename runs.
 */
#include "program/XoErgebnis.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"

namespace {
class ErgebnisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    E.Indatei = u"Z:\\m\\*.mp3";
    E.Bereich = 3;
    E.Listendatei = u"liste.dat";
    E.Logdatei = u"Z:\\bin\\umbenenner.log";
  }
  TTestKonsole Konsole;
  TEinstellungen E;
  TZaehler Z;
};
}  // namespace

TEST_F(ErgebnisTest, EchoOfARenameRun) {
  // Zeilen holds the three lines that vary, starting with the value after "Umbenennen: "; the
  // comparison adds the fixed lines around them.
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
    // Output adds up in Ausgabe, so each case has to start empty.
    Konsole.Ausgabe.clear();
    E.Bereich = f.Bereich;
    E.GrossKlein = f.GrossKlein;
    E.Unterordner = f.Unterordner;
    ShowEinstellungen(E);
    EXPECT_EQ(U8(Konsole.Ausgabe), std::string("Indatei: \"Z:\\m\\*.mp3\"\r\nUmbenennen: ") + f.Zeilen +
                                       "\r\nListendatei: \"liste.dat\"\r\n"
                                       "Logdatei: \"Z:\\bin\\umbenenner.log\"\r\n\r\n");
  }
}

TEST_F(ErgebnisTest, EchoOfAnUndoRun) {
  E.Ruecksetzen = true;
  // A relative path must be echoed as given, not expanded.
  E.Logdatei = u"..\\alt.log";
  ShowEinstellungen(E);
  EXPECT_EQ(U8(Konsole.Ausgabe), "Rücksetzen: Ja\r\nLogdatei: \"..\\alt.log\"\r\n\r\n");
}

TEST_F(ErgebnisTest, Summary) {
  // A stop by the user puts one line in front and still shows the counts. Thousands are grouped
  // with dots: 1000000 becomes 1.000.000.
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
    E.Ruecksetzen = f.Ruecksetzen;
    Z.Abbruch = f.Abbruch;
    Z.AnzahlDateien = f.Dateien;
    Z.AnzahlOrdner = f.Ordner;
    ShowErgebnis(E, Z);
    EXPECT_EQ(U8(Konsole.Ausgabe), f.Text);
  }
}
