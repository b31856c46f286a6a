/*
 * Checks the two adjustments of the date names by filling the global FormatNamen, calling one of
 * them and reading the names back. As that value outlives a test, each test first writes the names
 * it compares.
 */
#include "system/XoLocale.h"

#include <gtest/gtest.h>

namespace {
TEST(Locale, DayNamesLoseOneTrailingFullStop) {
  // "Mi.." keeps one of its two full stops, and the empty name must be passed over, since back()
  // needs a character.
  const std::u16string ein[7] = {u"So.", u"Mo.", u"Di", u"Mi..", u".", u"", u"Sa."};
  const std::u16string aus[7] = {u"So", u"Mo", u"Di", u"Mi.", u"", u"", u"Sa"};
  for (int i = 0; i < 7; ++i) FormatNamen.KurzeTage[i] = ein[i];
  AdjustTagNamen();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(FormatNamen.KurzeTage[i], aus[i]) << i;
}

TEST(Locale, MonthNamesTakeTheAustrianForms) {
  // Where "Jänner" already stands first, it no longer matches, so the search goes on and changes
  // the second name. English "Jan" changes too: the name is compared, not the language.
  struct {
    const char* Name;
    std::u16string Kurz[3];  // January, February, March
    std::u16string Lang[2];  // January, and a second "Januar" that stays
    std::u16string KurzAus[3];
    std::u16string LangAus[2];
  } const faelle[] = {
      {"German", {u"Jan", u"Feb", u"Mrz"}, {u"Januar", u"Januar"}, {u"Jän", u"Feb", u"Mär"}, {u"Jänner", u"Januar"}},
      {"lower and upper case", {u"jan", u"MRZ", u"JAN"}, {u"JANUAR", u"x"}, {u"Jän", u"Mär", u"Jän"},
       {u"Jänner", u"x"}},
      {"already adjusted", {u"Jän", u"Feb", u"Mär"}, {u"Jänner", u"Januar"}, {u"Jän", u"Feb", u"Mär"},
       {u"Jänner", u"Jänner"}},
      {"English", {u"Jan", u"Feb", u"Mar"}, {u"January", u"February"}, {u"Jän", u"Feb", u"Mar"},
       {u"January", u"February"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    FormatNamen = {};
    for (int i = 0; i < 3; ++i) FormatNamen.KurzeMonate[i] = f.Kurz[i];
    for (int i = 0; i < 2; ++i) FormatNamen.LangeMonate[i] = f.Lang[i];
    AdjustMonatsNamen();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FormatNamen.KurzeMonate[i], f.KurzAus[i]) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(FormatNamen.LangeMonate[i], f.LangAus[i]) << i;
  }
}
}  // namespace
