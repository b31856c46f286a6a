#include "konsole/XoFortschritt.h"

#include <gtest/gtest.h>

#include "konsole/XoKonsole.h"
#include "system/XoLaufdaten.h"
#include "XoTestHilfen.h"

namespace {
// A console of the given width, or redirected output.
class TStatusKonsole : public TTestKonsole {
 public:
  explicit TStatusKonsole(bool konsole, int16_t breite = 80) : Konsole(konsole), Breite(breite) {
    InitKonsole();
  }
  ~TStatusKonsole() override {
    Konsole = false;
    InitKonsole();  // no console for the tests after this one
  }
  TOder<TKonsolenInfo> GetKonsolenInfo() override {
    if (!Konsole) return Fehlschlag(WinFehler::InvalidHandle);
    TKonsolenInfo info;
    info.MaxX = Breite;
    info.MaxY = 25;
    info.Rechts = int16_t(Breite - 1);
    info.Unten = 24;
    return info;
  }
  // Input stays a console, as the other tests of the console expect it.
  TOder<uint32_t> GetKonsolenModus(TKanal kanal) override {
    if (kanal == TKanal::Eingabe || Konsole) return uint32_t(3);
    return Fehlschlag(WinFehler::InvalidHandle);
  }
  TErgebnis SetKonsolenModus(TKanal, uint32_t) override { return {}; }
  bool Konsole;
  int16_t Breite;
};

// What stays on a screen: BS goes one column back, a character writes over
// what stands there, blanks at the end of a line do not show.
std::u16string Bildschirm(const std::u16string& ausgabe) {
  std::u16string text, zeile;
  size_t spalte = 0;
  auto ende = [&] {
    while (!zeile.empty() && zeile.back() == u' ') zeile.pop_back();
    text += zeile + u"\n";
    zeile.clear();
    spalte = 0;
  };
  for (char16_t c : ausgabe) {
    if (c == u'\n') {
      ende();
    } else if (c == u'\r') {
      spalte = 0;
    } else if (c == u'\b') {
      if (spalte > 0) --spalte;
    } else {
      if (spalte < zeile.size()) zeile[spalte] = c; else zeile += c;
      ++spalte;
    }
  }
  ende();
  return text;
}

class FortschrittTest : public ::testing::Test {
 protected:
  FortschrittTest() {
    FortschrittVerzug = std::chrono::milliseconds(0);
    FortschrittAbstand = std::chrono::milliseconds(0);
  }
  ~FortschrittTest() override {
    FortschrittVerzug = std::chrono::milliseconds(1000);
    FortschrittAbstand = std::chrono::milliseconds(250);
  }
  // A run that shows its status twice, is interrupted by a message, shows
  // it again and ends.
  static void Lauf(TZaehler& z) {
    KonsoleWrite(u"Umbenennung läuft...");
    TFortschritt fortschritt(z, false);
    FortschrittAngesehen(12345);
    z.AnzahlDateien = 9;
    z.AnzahlOrdner = 1;
    ZeigeFortschritt();
    z.Fehlgeschlagen = 1;
    KonsoleWriteLn();
    KonsoleWrite(u"Die Datei \"a\" konnte nicht in \"b\" umbenannt werden, (Taste)...");
    ZeigeFortschritt();
    // leaves with the status line on the screen: the end erases it
  }
  static std::u16string OhneStatus() {
    return u"Umbenennung läuft...\r\nDie Datei \"a\" konnte nicht in \"b\" umbenannt werden, (Taste)...\r\nfertig\r\n";
  }
};

TEST_F(FortschrittTest, OnAConsoleTheStatusLineShowsAndLeavesTheScreenAsWithout) {
  TStatusKonsole k(true);
  TZaehler z;
  Lauf(z);
  KonsoleWriteLn();
  KonsoleWriteLn(u"fertig");
  EXPECT_NE(k.Ausgabe.find(u" 12.345 angesehen, 0 umbenannt, 0 misslungen"), std::u16string::npos) << U8(k.Ausgabe);
  EXPECT_NE(k.Ausgabe.find(u" 12.345 angesehen, 10 umbenannt, 0 misslungen"), std::u16string::npos);
  // After the message only what fits before the window's last column.
  EXPECT_NE(k.Ausgabe.find(u"(Taste)... 12.345 angesehen\b"), std::u16string::npos) << U8(k.Ausgabe);
  EXPECT_EQ(U8(Bildschirm(k.Ausgabe)), U8(Bildschirm(OhneStatus())));
}

TEST_F(FortschrittTest, RedirectedOutputHoldsNoByteOfIt) {
  TStatusKonsole k(false);
  TZaehler z;
  Lauf(z);
  KonsoleWriteLn();
  KonsoleWriteLn(u"fertig");
  EXPECT_EQ(U8(k.Ausgabe), U8(OhneStatus()));
}

TEST_F(FortschrittTest, TheLineNeverReachesTheWindowsLastColumn) {
  TStatusKonsole k(true, 30);
  TZaehler z;
  KonsoleWrite(u"Umbenennung läuft...");  // 20 columns
  {
    TFortschritt fortschritt(z, true);
    FortschrittAngesehen(7);
    EXPECT_EQ(U8(k.Ausgabe), "Umbenennung läuft... 7 angese");
  }
  EXPECT_EQ(U8(Bildschirm(k.Ausgabe)), "Umbenennung läuft...\n");
}

TEST_F(FortschrittTest, NothingBeforeItIsDue) {
  FortschrittVerzug = std::chrono::milliseconds(60000);
  TStatusKonsole k(true);
  TZaehler z;
  TFortschritt fortschritt(z, false);
  FortschrittAngesehen(1000);
  EXPECT_EQ(U8(k.Ausgabe), "");
}
}  // namespace
