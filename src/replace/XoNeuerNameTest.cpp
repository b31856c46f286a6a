#include "replace/XoNeuerName.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"

namespace {

struct TFall {
  std::u16string Alt;
  TStringList Paare;  // as ErsetzListe holds them, anchors completed
  std::u16string Neu;
  std::vector<std::u16string> Andere = {};  // further entries; a trailing "\" makes a folder
  bool Gross = false;
  bool AltIstOrdner = false;
};

TEST(NeuerName, EdgeCasesOnARealFolder) {
  // Where names ignore case the entry itself is at the new name: not taken.
  const std::u16string kleinGross = u"ABC.txt";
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
    TNamensBauer bauer(fall.Paare, fall.Gross);
    TNamenPaar paar = bauer.MakeNeuerName(PlatformDatei(), ordner.Pfad(), fall.Alt);
    EXPECT_EQ(U8(paar.AlterName), U8(fall.Alt));
    EXPECT_EQ(U8(paar.NeuerName), U8(fall.Neu));
    EXPECT_EQ(ordner.Baum(), vorher);  // the builder only looks
  }
}

// One builder serves a whole run: what it keeps from name to name (its
// working strings, the upper-cased pairs) must not leak into the next name.
TEST(NeuerName, OneBuilderForManyNames) {
  TTempOrdner ordner;
  TNamensBauer bauer({u"ä", u"ÄÄ", u"b", u""}, false);
  const std::pair<std::u16string, std::u16string> faelle[] = {
      {u"Äbä.txt", u"ÄÄÄÄ.txt"}, {u"x.txt", u"x.txt"}, {u"bbb", u"(1)"}, {u"äB.ä", u"ÄÄ.ä"}, {u"Bx", u"x"}};
  for (const auto& [alt, neu] : faelle) {
    SCOPED_TRACE(U8(alt));
    TNamenPaar paar = bauer.MakeNeuerName(PlatformDatei(), ordner.Pfad(), alt);
    EXPECT_EQ(U8(paar.AlterName), U8(alt));
    EXPECT_EQ(U8(paar.NeuerName), U8(neu));
  }
}

// What the walk knows of taken names, where names ignore letter case and
// where they are exact: what the system answered ("!name") and what the run
// moved ("alt>neu") before the entry's new name is built. The builder asks
// the system nothing then; the move answers for what is not known.
TEST(NeuerName, TheWalksKnowledgeComparesNamesAsTheSystemDoes) {
  struct TWissenFall {
    const char* Was;
    bool Genau;
    std::vector<std::u16string> Vorher;
    std::u16string Alt;
    TStringList Paare;
    std::u16string Neu;
  };
  const TWissenFall faelle[] = {
      {"a name taken in another spelling", false, {u"!A.TXT"}, u"c.txt", {u"c", u"a"}, u"a(1).txt"},
      {"exact names: another spelling is another name", true, {u"!A.TXT"}, u"c.txt", {u"c", u"a"}, u"a.txt"},
      {"numbered forms taken in other spellings", false, {u"!a.TXT", u"!A(1).txt", u"!a(2).Txt"}, u"c.txt",
       {u"c", u"a"}, u"a(3).txt"},
      {"an entry moved away frees its name in every spelling", false, {u"!X", u"X>y"}, u"q", {u"q", u"x"}, u"x"},
      {"an entry moved away in another spelling", false, {u"!x.txt", u"!x(1).txt", u"X(1).TXT>z"}, u"q.txt",
       {u"q", u"x"}, u"x(1).txt"},
      {"an entry moved in takes every spelling", false, {u"!z.txt", u"Z.txt>w", u"q>Z.TXT"}, u"c.txt",
       {u"c", u"z"}, u"z(1).txt"},
      {"a rename in letter case alone, its name known taken", false, {u"!A.TXT"}, u"a.txt", {u"a", u"A"},
       u"A.txt"},
      {"a numbered form that is the entry's own in another spelling", false, {u"!b.txt"}, u"b(1).txt",
       {u"b(1)", u"B"}, u"B(2).txt"},
      {"exact names: the entry's own numbered form", true, {u"!b.txt"}, u"b(1).txt", {u"(1)", u""}, u"b(2).txt"},
      {"exact names: a numbered form in another spelling is free", true, {u"!B.txt"}, u"b(1).txt",
       {u"b(1)", u"B"}, u"B(1).txt"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Was);
    TBelegteNamen belegt(f.Genau);
    for (const auto& schritt : f.Vorher) {
      const size_t pfeil = schritt.find(u'>');
      if (schritt[0] == u'!')
        belegt.Gemeldet(schritt.substr(1));
      else
        belegt.Verschoben(schritt.substr(0, pfeil), schritt.substr(pfeil + 1), false);
    }
    TNamensBauer bauer(f.Paare, true);
    TNamenPaar paar = bauer.MakeNeuerName(PlatformDatei(), u"Q:\\fehlt\\", f.Alt, &belegt);
    EXPECT_EQ(U8(paar.NeuerName), U8(f.Neu));
  }
}

}  // namespace
