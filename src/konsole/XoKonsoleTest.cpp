/*
 * Runs the console functions against fake consoles that queue input events and collect the output.
 * The functions take no console as an argument, so each test creates its fake first and then looks
 * at what was written or is still queued. What InitKonsole finds, and the time of the next Esc
 * poll, live in globals that outlast a test. Tests that change them must therefore put them back
 * or measure afresh.
 */
#include "konsole/XoKonsole.h"

#include <gtest/gtest.h>

#include <thread>

#include "XoTestHilfen.h"
#include "system/XoHilfen.h"

namespace {
using E = TEingabeEreignis;

E TasteUnten(char16_t c, uint16_t vk = 0) { return TTestKonsole::TasteUnten(c, vk); }
E TasteOben(char16_t c, uint16_t vk = 0) { return TTestKonsole::TasteOben(c, vk); }
// No key event at all, so a wait for a key must pass over it.
E Maus() { return E{false, false, 0, 0}; }

TEST(Konsole, WriteLnEndsWithCrLfAndEmptyWriteWritesNothing) {
  TTestKonsole konsole;
  KonsoleWrite(u"");
  EXPECT_EQ(konsole.Ausgabe, u"");
  KonsoleWriteLn();
  EXPECT_EQ(konsole.Ausgabe, u"\r\n");
  KonsoleWriteLn(u"abc");
  EXPECT_EQ(konsole.Ausgabe, u"\r\nabc\r\n");
}

class TKaputteAusgabe : public TTestKonsole {
 public:
  TErgebnis WriteAusgabe(std::u16string_view) override { return Fehlschlag(232); }
};

// The write fails with 232, and that number must reach both the exception's code and its message
// unchanged.
TEST(Konsole, FailedWriteRaisesInOutErrorWithCode) {
  TKaputteAusgabe konsole;
  try {
    KonsoleWriteLn(u"x");
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), 232u);
    EXPECT_EQ(e.Meldung(), u"E/A-Fehler 232");
    EXPECT_EQ(e.Typ(), u"EInOutError");
  }
}

struct TEscFall {
  const char* Name;
  std::vector<E> Queue;
  bool Esc;
  size_t Rest;  // events left queued afterwards
};

// Events before the Esc are taken along with it and those behind it stay: of four with Esc third,
// one is left. Without an Esc key going down the queue is emptied and the answer is false.
TEST(Konsole, IsEscGedruecktDrainsUpToTheFirstEscDown) {
  const TEscFall faelle[] = {
      {"empty queue", {}, false, 0},
      {"a down, a up, Esc down, b down",
       {TasteUnten(u'a', 'A'), TasteOben(u'a', 'A'), TasteUnten(0x1B, 27), TasteUnten(u'b', 'B')},
       true, 1},
      {"Esc up alone", {TasteOben(0x1B, 27)}, false, 0},
      {"mouse, x down", {Maus(), TasteUnten(u'x', 'X')}, false, 0},
      // Esc is known by its virtual-key code, not by its character.
      {"character 1B without the Esc key", {TasteUnten(0x1B, 0)}, false, 0},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.Name);
    TTestKonsole konsole;
    konsole.EingabeIstKonsole = true;
    konsole.Ereignisse.assign(fall.Queue.begin(), fall.Queue.end());
    EXPECT_EQ(IsEscGedrueckt(), fall.Esc);
    EXPECT_EQ(konsole.Ereignisse.size(), fall.Rest);
  }
}

TEST(Konsole, IsEscGedruecktWithoutConsoleReadsNothing) {
  TTestKonsole konsole;  // standard input is no console
  EXPECT_FALSE(IsEscGedrueckt());
  EXPECT_FALSE(IsTasteDa());
}

TEST(Konsole, WaitTasteSkipsKeysWithoutCharacter) {
  TTestKonsole konsole;
  konsole.EingabeIstKonsole = true;
  konsole.Ereignisse = {TasteUnten(0, 16), TasteOben(0, 16), Maus(), TasteUnten(u'q', 'Q'), TasteUnten(u'r', 'R')};
  // Three events are skipped first: a key down and a key up with character 0, and the mouse. The
  // wait ends at q and leaves r queued, hence the one event below.
  EXPECT_EQ(WaitTaste(), u'q');
  EXPECT_EQ(konsole.Ereignisse.size(), 1u);
  konsole.Ereignisse = {TasteUnten(0x1B, 27)};
  EXPECT_EQ(WaitTaste(), 0x1B);
}

TEST(Konsole, WaitTasteReturnsWhenNothingCanBeRead) {
  TTestKonsole konsole;  // no console: the wait must end
  EXPECT_EQ(WaitTaste(), 0);
  konsole.EingabeIstKonsole = true;  // a console whose input ends
  // This event carries no character, so the wait reads on, finds the queue empty and returns 0 for
  // the failed read.
  konsole.Ereignisse = {TasteUnten(0, 0)};
  EXPECT_EQ(WaitTaste(), 0);
}

// The walk's poll asks the console at most once per EscAbstand, and a
// hundred times as long apart as the last ask took; a key wait makes the
// next ask due at once.
TEST(Konsole, EscIsAskedOnlyWhenDue) {
  struct TLangsam : TTestKonsole {
    // Counts how often the queue is asked. Polls that return before they are due do not show up
    // here.
    int Gefragt = 0;
    std::chrono::milliseconds Dauer{0};
    TOder<uint32_t> GetEreignisAnzahl() override {
      ++Gefragt;
      std::this_thread::sleep_for(Dauer);
      return TTestKonsole::GetEreignisAnzahl();
    }
  } konsole;
  konsole.EingabeIstKonsole = true;
  // EscAbstand is global, so the old value is kept and put back at the end for the tests that
  // follow.
  const auto alt = EscAbstand;
  EscAbstand = std::chrono::milliseconds(100);
  WaitTaste();  // nothing to read: returns at once, and the next ask is due

  // The first poll asks and sets the next one 100 ms ahead; the other 999 return on the clock
  // alone. The loop has to finish within those 100 ms, or a second ask would be counted.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(IsEscFaelligUndGedrueckt());
  EXPECT_EQ(konsole.Gefragt, 1);
  konsole.Ereignisse = {TasteUnten(0x1B, 27)};
  std::this_thread::sleep_for(std::chrono::milliseconds(110));
  EXPECT_TRUE(IsEscFaelligUndGedrueckt());
  EXPECT_EQ(konsole.Gefragt, 2);

  konsole.Ereignisse = {TasteUnten(u'x', 'X'), TasteUnten(0x1B, 27)};
  // The wait takes x and clears the due time, so the poll below asks at once, without a sleep.
  // That is the third ask.
  EXPECT_EQ(WaitTaste(), u'x');
  EXPECT_TRUE(IsEscFaelligUndGedrueckt()) << "the Esc behind the answer to a wait";

  // An ask of 5 ms: the next one is 500 ms later, not 100.
  konsole.Dauer = std::chrono::milliseconds(5);
  WaitTaste();
  // The fourth ask: it sleeps at least 5 ms, and 100 times that puts the next one at least 500 ms
  // off. After the 150 ms below the queued Esc is therefore still not seen, though EscAbstand
  // alone would have let it through.
  EXPECT_FALSE(IsEscFaelligUndGedrueckt());
  konsole.Ereignisse = {TasteUnten(0x1B, 27)};
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(IsEscFaelligUndGedrueckt());
  EXPECT_EQ(konsole.Gefragt, 4);
  EscAbstand = alt;
}

// Answers with a window the test chooses, or with a failure, and stores the modes that are set so
// that a test can compare the bits afterwards.
class TFensterKonsole : public TTestKonsole {
 public:
  bool Ok = true;
  TKonsolenInfo Info;
  uint32_t ModusAus = 0x2, ModusEin = 0x1F;
  TOder<TKonsolenInfo> GetKonsolenInfo() override {
    if (!Ok) return Fehlschlag(WinFehler::InvalidHandle);
    return Info;
  }
  TOder<uint32_t> GetKonsolenModus(TKanal k) override { return k == TKanal::Ausgabe ? ModusAus : ModusEin; }
  TErgebnis SetKonsolenModus(TKanal k, uint32_t m) override {
    (k == TKanal::Ausgabe ? ModusAus : ModusEin) = m;
    return {};
  }
};

TEST(Konsole, InitKonsoleMeasuresTheWindow) {
  TFensterKonsole konsole;
  // Buffer size first, then the window's left, top, right and bottom, counted from 0. InitKonsole
  // adds 1 to each edge, and the height becomes 130 - 101 + 1 = 30.
  konsole.Info = {120, 300, 0, 100, 119, 129};
  InitKonsole();
  EXPECT_FALSE(KeinFenster);
  EXPECT_EQ(FensterRahmen.Links, 1);
  EXPECT_EQ(FensterRahmen.Oben, 101);
  EXPECT_EQ(FensterRahmen.Rechts, 120);
  EXPECT_EQ(FensterRahmen.Unten, 130);
  EXPECT_EQ(FensterGroesse.X, 120);
  EXPECT_EQ(FensterGroesse.Y, 30);
  // Both start-up calls set bit 1 and leave the other bits alone.
  EXPECT_EQ(konsole.ModusAus, 0x3u);
  EXPECT_EQ(konsole.ModusEin, 0x1Fu);
}

TEST(Konsole, NoUsableWindowGivesZeroSizes) {
  // The first case has usable sizes but a failing query; the others answer with a size that is not
  // above 0.
  struct {
    const char* Name;
    bool Ok;
    int16_t MaxX, MaxY;
  } const faelle[] = {{"no console", false, 80, 25}, {"0 columns", true, 0, 25}, {"0 rows", true, 80, 0},
                      {"negative", true, -1, 25}};
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.Name);
    TFensterKonsole konsole;
    konsole.Ok = fall.Ok;
    // The edges describe a full window of 80 by 25, so the zeros expected below show that they are
    // ignored.
    konsole.Info = {fall.MaxX, fall.MaxY, 0, 0, 79, 24};
    InitKonsole();
    EXPECT_TRUE(KeinFenster);
    EXPECT_EQ(FensterGroesse.X, 0);
    EXPECT_EQ(FensterGroesse.Y, 0);
    EXPECT_EQ(MaxFensterGroesse.X, 0);
    EXPECT_EQ(FensterRahmen.Unten, 0);
  }
}

TEST(Konsole, InputFoundWithoutConsoleAtStartIsNotAskedAgain) {
  struct TZaehlKonsole : TFensterKonsole {
    int Gefragt = 0;
    bool EingabeKonsole = false;
    TOder<uint32_t> GetKonsolenModus(TKanal k) override {
      // InitKonsole takes this failure as "no input console" and remembers it, after which
      // IsEscGedrueckt returns before it touches the queue.
      if (k == TKanal::Eingabe && !EingabeKonsole) return Fehlschlag(WinFehler::InvalidHandle);
      return TFensterKonsole::GetKonsolenModus(k);
    }
    TOder<uint32_t> GetEreignisAnzahl() override { return ++Gefragt, TFensterKonsole::GetEreignisAnzahl(); }
  };
  {
    TZaehlKonsole ohne;
    InitKonsole();
    EXPECT_FALSE(IsEscGedrueckt());
    EXPECT_EQ(ohne.Gefragt, 0);
  }
  TZaehlKonsole mit;  // a console: every poll asks (this also puts the state back)
  // Two switches are needed: EingabeKonsole lets the mode query succeed in InitKonsole, and
  // EingabeIstKonsole opens the fake's event queue.
  mit.EingabeKonsole = mit.EingabeIstKonsole = true;
  // Without this second measurement the remembered "no console" would stay in force, and later
  // tests would never see a key.
  InitKonsole();
  mit.Ereignisse = {TTestKonsole::TasteUnten(0x1B, 27)};
  EXPECT_TRUE(IsEscGedrueckt());
  EXPECT_EQ(mit.Gefragt, 1);
}

// These two calls flip the lowest bit instead of clearing it: 0x3 becomes 0x2, but 0x1E becomes
// 0x1F. The result depends on the mode before, and a second call undoes the first.
TEST(Konsole, ModeSwitchesFlipWithTheOtherFlag) {
  TFensterKonsole konsole;
  konsole.ModusAus = 0x3;
  SetAusgabeModus(true);  // flips: clears a set bit
  EXPECT_EQ(konsole.ModusAus, 0x2u);
  konsole.ModusEin = 0x1E;
  SetEingabeModus(false);  // flips: sets a clear bit
  EXPECT_EQ(konsole.ModusEin, 0x1Fu);
}

TEST(Konsole, BannerNamesTheProgramFile) {
  TTestKonsole konsole;
  WriteProgrammKopf(u"2010-2025", u"V2.00");
  // The name is asked for at run time, as the banner does, because the running program here is the
  // test itself.
  auto programm = ExtractFileName(ProzessSystem().GetProgrammPfad());
  auto zeilen = SplitZeilen(konsole.Ausgabe);
  // Four writes give three lines: the notice is written without a line end, and the brand and
  // years follow on the same line.
  ASSERT_EQ(zeilen.size(), 3u);
  EXPECT_EQ(zeilen[0].rfind(programm + u" V2.00 (", 0), 0u);
  EXPECT_EQ(zeilen[0].back(), u')');
  // 9 is the length of "2010-2025", which must close the second line.
  EXPECT_EQ(zeilen[1].substr(zeilen[1].size() - 9), u"2010-2025");
  EXPECT_EQ(zeilen[2].rfind(u"    E-Mail: ", 0), 0u);
}
}  // namespace
