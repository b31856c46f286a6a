#include "rename/XoListung.h"

#include <gtest/gtest.h>

namespace {
// Names of every kind and length, across many blocks, come back with their
// flags in the order they came.
TEST(Listung, KeepsNamesAndFlagsInOrder) {
  std::vector<TVerzeichnisEintrag> eintraege;
  for (int i = 0; i < 40000; ++i) {
    std::u16string name = u"Track " + std::u16string(size_t(i % 300), u'x') + u"\u00e4" + char16_t(u'0' + i % 10);
    if (i % 7 == 0) name += char16_t(0xD800);  // a lone half, as a Windows name may hold
    eintraege.push_back({name, uint32_t(i), 0});
  }
  eintraege.push_back({std::u16string(255, u'\u20ac'), faDirectory, 0});
  TListung l;
  for (const auto& e : eintraege) l.Neu(e);
  ASSERT_EQ(l.Anzahl(), eintraege.size());
  std::u16string name;
  for (size_t i = 0; i < eintraege.size(); ++i) {
    l.Name(i, name);
    ASSERT_EQ(name, eintraege[i].Name) << i;
    ASSERT_EQ(l.Attribute(i), eintraege[i].Attribute) << i;
  }
  l.Leeren();
  EXPECT_EQ(l.Anzahl(), 0u);
  l.Neu({u"a", faNormal, 0});
  l.Name(0, name);
  EXPECT_EQ(name, u"a");
}
}  // namespace
