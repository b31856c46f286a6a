#include "platform/XoPlatzhalter.h"

#include <gtest/gtest.h>

#include "platform/XoUnicode.h"

namespace {
// The listing's rule knows "*" and "?" only; unlike the pattern matcher of
// the rename run it keeps a "?" behind a "*" and has no sets.
TEST(Platzhalter, ListingRule) {
  struct {
    std::u16string Muster, Name;
    bool Passt, PasstMitGrossKlein;
  } const faelle[] = {
      {u"*", u"", true, true},
      {u"*", u"a.b", true, true},
      {u"*.txt", u"a.TXT", true, false},
      {u"*.txt", u"a.txt.bak", false, false},
      {u"a*b*c", u"aXbYbZc", true, true},
      {u"a*b*c", u"aXbYc", true, true},
      {u"a*b*c", u"acb", false, false},
      {u"?", u"", false, false},
      {u"*?", u"", false, false},  // the matcher of the run would take ""
      {u"*?", u"x", true, true},
      {u"?.txt", u"\u00e4.txt", true, true},
      {u"\u00e4*", u"\u00c4pfel", false, false},  // only ASCII letters fold
      {u"[ab]", u"[ab]", true, true},               // brackets are plain characters
      {u"[ab]", u"a", false, false},
      {u"**x", u"yyx", true, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U16ToUtf8(f.Muster) + " / " + U16ToUtf8(f.Name));
    EXPECT_EQ(PasstPlatzhalter(f.Name, f.Muster), f.Passt);
    EXPECT_EQ(PasstPlatzhalter(f.Name, f.Muster, false), f.PasstMitGrossKlein);
  }
}
}  // namespace
