#include "rename/XoMuster.h"

#include <gtest/gtest.h>

#include "system/XoHilfen.h"
#include "XoTestHilfen.h"

namespace {
struct TFall {
  std::u16string Muster, Name;
  bool Passt;
};

TEST(Muster, MatchesAsThePatternLanguageSays) {
  const TFall faelle[] = {
      // "*.*" and "*" take every name, names without a dot included.
      {u"*.*", u"README", true},
      {u"*.*", u"", true},
      {u"*", u"README", true},
      {u"*", u"a.b.c", true},
      {u"**", u"x", true},
      // Extensions: the whole name must be taken up.
      {u"*.mp3", u"a.mp3", true},
      {u"*.mp3", u"b.MP3", true},
      {u"*.mp3", u"a.mp3.bak", false},
      {u"*.mp3", u"a.mp3x", false},
      {u"*.mp3", u".mp3", true},
      {u"*.", u"abc.", true},
      {u"*.", u"abc", false},
      {u"*.*.*", u"a.b", false},
      {u"*.*.*", u"a.b.c", true},
      // "?" takes exactly one character; after "*" it is dropped.
      {u"Track ??.wav", u"Track 01.wav", true},
      {u"Track ??.wav", u"Track 1.wav", false},
      {u"Track ??.wav", u"track 123.wav", false},
      {u"*?.txt", u".txt", true},
      {u"a*?b", u"ab", true},
      {u"a*??b", u"ab", true},
      {u"?*", u"", false},
      {u"?*", u"x", true},
      {u"a*b*c", u"aXbYbZc", true},
      {u"a*b*c", u"aXbYbZ", false},
      // Only ASCII letters ignore letter case.
      {u"*ä*", u"Äpfel.txt", false},
      {u"*ä*", u"Käse", true},
      {u"ABC", u"abc", true},
      {u"é", u"É", false},
      // Sets.
      {u"Lied [live].mp3", u"Lied [live].mp3", false},
      {u"Lied [live].mp3", u"Lied l.mp3", true},
      {u"Lied [live].mp3", u"Lied E.mp3", true},
      {u"Lied [live].mp3", u"Lied x.mp3", false},
      {u"[!a]*", u"apfel", false},
      {u"[!a]*", u"Apfel", false},
      {u"[!a]*", u"Birne", true},
      {u"[!a]*", u"\u0101pfel", true},
      {u"[a]*", u"\u0101pfel", false},
      {u"[a-c]x", u"Bx", true},
      {u"[a-c]x", u"dx", false},
      {u"[A-z]", u"q", true},
      {u"[A-z]", u"_", false},  // z counts as Z, so the range is A to Z
      {u"[c-a]", u"c", true},   // a lower end adds nothing but c stays
      {u"[c-a]", u"b", false},
      {u"[a-c-e]", u"d", true},  // the range starts at the last single member
      {u"[0-9][0-9]", u"42", true},
      {u"[0-9][0-9]", u"4x", false},
      {u"[a-]", u"a", true},
      {u"[a-]", u"-", false},
      {u"[\u00e0-\u00ff]", u"\u00e9", true},
      {u"[\u00e0-\u00ff]", u"\u00c9", false},  // no case folding beyond ASCII
      {u"[*?]", u"*", true},
      {u"[*?]", u"x", false},
      {u"x]", u"x]", true},
      {u"*[0-9]", u"Lied 7", true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Muster + u" / " + f.Name));
    EXPECT_EQ(TMuster(f.Muster).Passt(f.Name), f.Passt);
  }
}

TEST(Muster, InvalidPatternsThrowAtTheFirstName) {
  std::u16string dreissig, einunddreissig;
  for (int i = 0; i < 30; ++i) dreissig += u"*a";
  einunddreissig = dreissig + u"*a";
  const std::u16string ungueltig[] = {u"a[]b", u"a[b", u"[-a]", u"[!-a]", u"[!]", u"[", u"[\u0101]",
                                      einunddreissig, dreissig + u"?*"};
  for (const auto& m : ungueltig) {
    SCOPED_TRACE(U8(m));
    TMuster muster(m);
    EXPECT_FALSE(muster.IsGueltig());
    EXPECT_THROW(TMuster(m).Passt(u"a"), EFehler);
  }
  // Runs of "*" and "?" count as one.
  for (const std::u16string& m : {dreissig, u"*?*" + dreissig.substr(1), std::u16string(u"a*?*?*b")}) {
    SCOPED_TRACE(U8(m));
    EXPECT_TRUE(TMuster(m).IsGueltig());
    EXPECT_NO_THROW(TMuster(m).Passt(u"a"));
  }
  EXPECT_TRUE(TMuster(dreissig).Passt(dreissig.substr(1)));
}
}  // namespace
