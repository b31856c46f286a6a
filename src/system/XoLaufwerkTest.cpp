/*
 * Checks the drive and size queries in two ways: against a fake that records the root it is asked
 * for and the error mode in force at that moment, and against the real file system with a
 * temporary folder. The fake forwards whatever it does not override to the platform.
 */
#include "system/XoLaufwerk.h"

#include <gtest/gtest.h>

#include <fstream>

#include "system/XoHilfen.h"
#include "XoTestHilfen.h"

namespace {
// Records which root folder is asked and the error mode in force meanwhile.
class TLaufwerkFake : public TProzessWeiterleitung, public TDateiWeiterleitung {
 public:
  TLaufwerkFake() : TProzessWeiterleitung(PlatformProzess()), TDateiWeiterleitung(PlatformDatei()) {}
  // Hands back the mode it replaces, since TFehlermodus keeps that value and sets it again in its
  // destructor.
  uint32_t SetFehlermodus(uint32_t m) override {
    uint32_t alt = Modus;
    Modus = m;
    return alt;
  }
  TOder<std::u16string> GetFullPath(std::u16string_view p) override {
    if (p.empty()) return std::u16string();
    if (p.size() >= 2 && (p[1] == u':' || p[0] == u'\\')) return std::u16string(p);
    // A relative path gets a fixed current folder, so "x.txt" leads to the root "c:\".
    return u"c:\\work\\" + std::u16string(p);
  }
  TOder<int64_t> GetLaufwerkGroesse(std::u16string_view w) override {
    Gefragt = w;
    // Noted during the query, because the old mode is back by the time the test can look.
    ModusWaehrend = Modus;
    if (w == u"q:\\") return Fehlschlag(WinFehler::NotReady);
    return int64_t(1000);
  }
  // Not 0, so that a mode put back differs from one merely cleared.
  uint32_t Modus = 0x8000;
  uint32_t ModusWaehrend = 0;
  std::u16string Gefragt;
  // The process's error mode is the fake's while it lives.
  TSystemWahl Wahl{nullptr, this, nullptr};
};

TEST(Laufwerk, AsksTheRootOfThePathsDrive) {
  struct {
    std::u16string Pfad, Wurzel;
    bool Bereit;
  } const faelle[] = {
      {u"d:\\Musik\\*.mp3", u"d:\\", true},
      {u"\\\\server\\share\\Musik\\*.mp3", u"\\\\server\\share\\", true},
      {u"", u"\\", true},  // the current drive
      {u"x.txt", u"c:\\", true},
      {u"q:\\x", u"q:\\", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Pfad));
    TLaufwerkFake fake;
    EXPECT_EQ(IsLaufwerkBereit(fake, f.Pfad), f.Bereit);
    EXPECT_EQ(fake.Gefragt, f.Wurzel);
    EXPECT_EQ(fake.ModusWaehrend, SEM_FAILCRITICALERRORS_);
    EXPECT_EQ(fake.Modus, 0x8000u);  // the former mode is back
  }
}

TEST(Laufwerk, RealDrives) {
  TTempOrdner tmp;
  EXPECT_GT(GetLaufwerkGroesse(PlatformDatei(), tmp.Pfad()), 0);
  EXPECT_TRUE(IsLaufwerkBereit(PlatformDatei(), u""));
  EXPECT_FALSE(IsLaufwerkBereit(PlatformDatei(), u"\\\\xo-no-such-server\\share\\x"));
}

TEST(Dateigroesse, MissingEmptyFolderAndWildcards) {
  TTempOrdner tmp;
  tmp.Datei(u"leer.txt");
  tmp.Datei(u"drei.txt", "abc");
  tmp.Ordner(u"sub");
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"fehlt.txt"), -1);
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"leer.txt"), 0);
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"drei.txt"), 3);
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"dr?i.*"), 3);
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"sub"), 0);
}

TEST(Dateigroesse, FileLargerThan4GiB) {
  TTempOrdner tmp;
  {
    // The inner block closes the stream, so the byte is on file before the size is asked.
    std::ofstream f(tmp.Nativ(u"gross.bin"), std::ios::binary);
    // One byte written at 5 GiB - 1 makes the file exactly 5 GiB long; a size cut to 32 bits would
    // read as 1 GiB.
    f.seekp((int64_t(5) << 30) - 1);  // sparse where the file system allows
    f.put('x');
  }
  EXPECT_EQ(GetDateiGroesse(PlatformDatei(), tmp.Pfad() + u"gross.bin"), int64_t(5) << 30);
}
}  // namespace
