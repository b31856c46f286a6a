// The shared test helpers where a fault in them would hide faults of the
// program: test systems that put back the wrong system when they go, and a
// log reader that lets a broken log pass.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "XoFakeSystem.h"
#include "XoStoerung.h"
#include "XoTestHilfen.h"
#include "XoTestProgramm.h"

namespace {

// The initialisers ask for the systems in force at the moment of construction, so a plain
// TInKraft() is a snapshot of now, and comparing two snapshots compares addresses.
struct TInKraft {
  TKonsolenSystem* Konsole = &KonsolenSystem();
  TProzessSystem* Prozess = &ProzessSystem();
  TDateiSystem* Datei = &DateiSystem();
  bool operator==(const TInKraft&) const = default;
};

TEST(TestHilfen, NestedTestSystemsPutBackTheOnesBefore) {
  const TInKraft anfang;
  {
    TProgrammSystem programm;
    const TInKraft imProgramm;
    EXPECT_EQ(imProgramm.Konsole, &programm);
    EXPECT_EQ(imProgramm.Prozess, &programm);
    EXPECT_EQ(imProgramm.Datei, &programm);
    {
      TTestKonsole konsole;
      TFakeProzess prozess;
      TFakeSystem fs;
      const TInKraft imFake;
      EXPECT_TRUE(imFake == (TInKraft{&konsole, &prozess, &fs}));
      {
        // Takes over console and file system only, so the process system must remain the fake one.
        TStoerung stoerung(fs, konsole);
        EXPECT_TRUE(TInKraft() == (TInKraft{&stoerung, &prozess, &stoerung}));
      }
      EXPECT_TRUE(TInKraft() == imFake);
    }
    EXPECT_TRUE(TInKraft() == imProgramm);
  }
  EXPECT_TRUE(TInKraft() == anfang);
}

TEST(TestHilfen, LogReaderTakesBackWhatTheWriterWrote) {
  // No lines give the mark alone, while one empty line gives the mark and a CR LF; the reader must
  // keep the two apart.
  const std::vector<std::vector<std::u16string>> faelle = {
      {},
      {u""},
      {u"C:\\M\\a.txt\tC:\\M\\b.txt", u"", u" \t "},
      {u"Z:\\\xD83D\xDE00\t\xDC00|\x00E4"},  // a pair, a lone half, a non-ASCII letter
  };
  for (const auto& zeilen : faelle) {
    SCOPED_TRACE(testing::PrintToString(zeilen.size()) + " Zeilen");
    EXPECT_EQ(LiesLogZeilen(Utf16Zeilen(zeilen)), zeilen);
  }
  // Checked against fixed bytes, since a mistake shared by writer and reader would cancel out
  // above. The literal is split because \xFE would otherwise take the "a" as a further hex digit,
  // and the length 8 is given because of the zero bytes.
  EXPECT_EQ(Utf16Zeilen({u"a"}), std::string("\xFF\xFE" "a\0\r\0\n\0", 8));
}

TEST(TestHilfen, LogReaderFailsOnEveryBrokenLog) {
  const std::string bom = "\xFF\xFE";
  const struct {
    const char* Name;
    std::string Bytes;
  } faelle[] = {
      {"keine Bytes", ""},
      {"ohne Marke", std::string("a\0\r\0\n\0", 6)},
      {"UTF-16 BE", std::string("\xFE\xFF\0a\0\r\0\n", 8)},
      {"ungerade Laenge", bom + std::string("a\0\r\0\n\0", 6) + "b"},
      {"letzte Zeile ohne Ende", bom + std::string("a\0\r\0\n\0b\0", 8)},
      {"CR allein", bom + std::string("a\0\r\0b\0\r\0\n\0", 10)},
      {"LF allein", bom + std::string("a\0\n\0b\0\r\0\n\0", 10)},
      {"CR am Ende", bom + std::string("a\0\r\0", 4)},
      {"U+0000", bom + std::string("a\0\0\0\r\0\n\0", 8)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    // Expects exactly one failure, with any text, so the reader must stop at the first fault it
    // reports.
    EXPECT_NONFATAL_FAILURE(LiesLogZeilen(f.Bytes), "");
  }
}

}  // namespace
