#include "replace/XoNeuerName.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"
#include "program/XoLaufdaten.h"

namespace {

class NeuerName_ : public testing::Test {
 protected:
  void SetUp() override {
    ErsetzListe = &FListe;
    GrossKlein = false;
  }
  void TearDown() override {
    ErsetzListe = nullptr;
    GrossKlein = false;
  }
  TStringList FListe;
};

// Does the file system take names without regard to letter case? Asked of
// the file system itself: Windows and Wine do, Linux does not.
bool IgnoriertGrossKlein() {
  TTempOrdner ordner;
  ordner.Datei(u"probe.txt");
  return DateiSystem().GetAttribute(ordner.Pfad() + u"PROBE.TXT", true) != -1;
}

struct TFall {
  std::u16string Alt;
  TStringList Paare;  // as ErsetzListe holds them, anchors completed
  std::u16string Neu;
  std::vector<std::u16string> Andere = {};  // further entries; a trailing "\" makes a folder
  bool Gross = false;
  bool AltIstOrdner = false;
};

TEST_F(NeuerName_, EdgeCasesOnARealFolder) {
  const std::u16string kleinGross = IgnoriertGrossKlein() ? u"ABC(1).txt" : u"ABC.txt";
  const TFall faelle[] = {
      {u"Track 01 - Intro.mp3", {u" - ", u"_"}, u"Track 01_Intro.mp3"},
      {u"Track 01 - Intro.mp3", {u"\"Track ", u"\"T"}, u"T01 - Intro.mp3"},
      {u"Mein LIED.mp3", {u"lied", u"Song"}, u"Mein Song.mp3"},
      {u"Mein LIED.mp3", {u"lied", u"Song"}, u"Mein LIED.mp3", {}, true},
      {u"Mein LIED.mp3", {u"LIED", u"Song"}, u"Mein Song.mp3", {}, true},
      {u"ärger über Öl.txt", {u"ÄRGER", u"Freude", u"öl", u"Wasser"}, u"Freude über Wasser.txt"},
      {u"aaaa.txt", {u"aa", u"b"}, u"bb.txt"},
      {u"aaaa.txt", {u"aa", u"a"}, u"aa.txt"},
      {u"abc.txt", {u"a", u"ab", u"b", u"X"}, u"aXXc.txt"},
      {u"x_y_z.txt", {u"_", u" ", u" ", u"-"}, u"x-y-z.txt"},
      {u"Lied.mp3", {u"\"", u"\"#\""}, u"#Lied#.mp3"},
      {u"report.txt", {u"txt", u"doc"}, u"report.txt"},
      {u"Version 1.5", {u"1", u"2"}, u"Version 2.5", {}, false, true},
      {u"ABC.txt", {u"\"abc\"", u"\"xyz\""}, u"xyz.txt"},
      {u"abcabc.txt", {u"\"abc\"", u"\"xyz\""}, u"abcabc.txt"},
      {u".profile", {u"\"\"", u"\"x\""}, u"x.profile"},
      {u"The Apple.txt", {u"\"The ", u"", u"\"A", u"\"B"}, u"Apple.txt"},
      {u"Demo.txt", {u"\"Demo\"", u""}, u".txt"},
      {u"Demo", {u"\"Demo\"", u""}, u"(1)"},
      {u"b-a.txt", {u"-", u""}, u"ba(2).txt", {u"ba.txt", u"ba(1).txt"}},
      {u"b-a.txt", {u"-", u""}, u"ba(1).txt", {u"ba.txt\\"}},
      {u"a-b", {u"-", u"."}, u"a(1).b", {u"a.b"}},
      {u"a-b.tar.gz", {u"-", u""}, u"ab.tar(1).gz", {u"ab.tar.gz"}},
      {u"abc.txt", {u"abc", u"ABC"}, kleinGross},
      {u"abc.txt", {u"", u"Q"}, u"abc.txt"},
      {u"a\"b.txt", {u"x", u"y"}, u"ab.txt"},
      {u"abc.txt", {u"b", u"\""}, u"ac.txt"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(U8(fall.Alt) + " -> " + U8(fall.Neu));
    TTempOrdner ordner;
    if (fall.AltIstOrdner)
      ordner.Ordner(fall.Alt);
    else if (fall.Alt.find(u'"') == std::u16string::npos)
      ordner.Datei(fall.Alt);
    for (const auto& name : fall.Andere) {
      if (name.ends_with(u'\\'))
        ordner.Ordner(name.substr(0, name.size() - 1));
      else
        ordner.Datei(name);
    }
    const auto vorher = ordner.Baum();
    FListe = fall.Paare;
    GrossKlein = fall.Gross;
    MakeNeuerName(ordner.Pfad(), fall.Alt);
    EXPECT_EQ(U8(AlterName), U8(fall.Alt));
    EXPECT_EQ(U8(NeuerName), U8(fall.Neu));
    EXPECT_EQ(ordner.Baum(), vorher);  // the builder only looks
  }
}

TEST_F(NeuerName_, AChangedListIsUsedAtOnce) {
  TTempOrdner ordner;
  FListe = {u"a", u"b"};
  MakeNeuerName(ordner.Pfad(), u"Aa.txt");
  EXPECT_EQ(U8(NeuerName), "bb.txt");
  FListe = {u"a", u"c"};
  MakeNeuerName(ordner.Pfad(), u"Aa.txt");
  EXPECT_EQ(U8(NeuerName), "cc.txt");
  FListe.push_back(u"C");
  FListe.push_back(u"d");
  MakeNeuerName(ordner.Pfad(), u"Aa.txt");
  EXPECT_EQ(U8(NeuerName), "dd.txt");
}

TEST_F(NeuerName_, TheNameMayBeTheRunStatesOwnText) {
  TTempOrdner ordner;
  FListe = {u"x", u"yy"};
  AlterName = u"axa.txt";
  MakeNeuerName(ordner.Pfad(), AlterName);
  EXPECT_EQ(U8(AlterName), "axa.txt");
  EXPECT_EQ(U8(NeuerName), "ayya.txt");
  MakeNeuerName(ordner.Pfad(), NeuerName);
  EXPECT_EQ(U8(AlterName), "ayya.txt");
  EXPECT_EQ(U8(NeuerName), "ayya.txt");
}

}  // namespace
