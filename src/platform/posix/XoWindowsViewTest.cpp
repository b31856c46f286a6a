#include "platform/posix/XoWindowsView.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <random>

#include "XoTestHilfen.h"
#include "platform/XoPlatform.h"

using namespace WindowsView;

namespace {

std::string Hex(std::string_view bytes) {
  std::string aus;
  char puffer[4];
  for (unsigned char b : bytes) {
    snprintf(puffer, sizeof puffer, "%02X ", b);
    aus += puffer;
  }
  return aus;
}

TEST(WindowsView, VollerPfad) {
  const std::u16string aktuell = u"Z:\\home\\a";
  const struct {
    std::u16string ein, aus;
  } faelle[] = {
      {u"", u""},
      {u"x.txt", u"Z:\\home\\a\\x.txt"},
      {u".", u"Z:\\home\\a"},
      {u"..", u"Z:\\home"},
      {u"..\\..\\..\\x", u"Z:\\x"},
      {u"./b/../c/", u"Z:\\home\\a\\c\\"},
      {u"/tmp/x", u"Z:\\tmp\\x"},  // a rooted path lies on the current drive
      {u"\\", u"Z:\\"},
      {u"z:x", u"Z:\\home\\a\\x"},  // the current drive, whatever the case
      {u"Z:", u"Z:\\home\\a"},
      {u"q:x", u"q:\\x"},
      {u"C:\\a\\..\\..\\b", u"C:\\b"},
      {u"z:\\tmp\\\\x\\.", u"z:\\tmp\\x"},
      {u"Z:\\tmp\\*.t?t", u"Z:\\tmp\\*.t?t"},
      {u"\\\\srv\\share\\..\\x", u"\\\\srv\\share\\x"},
      {u"//srv/share/a/./b", u"\\\\srv\\share\\a\\b"},
      {u"\\\\?\\Z:\\a\\..\\b", u"\\\\?\\Z:\\a\\..\\b"},
      {u"name.", u"Z:\\home\\a\\name."},  // names stay as they are on disk
      {u"a\uF03Fb", u"Z:\\home\\a\\a\uF03Fb"},
      // Full and normal already (taken as they are), and near misses.
      {u"Z:\\", u"Z:\\"},
      {u"z:\\tmp\\a b.\\...\\", u"z:\\tmp\\a b.\\...\\"},
      {u"Z:\\tmp\\\\", u"Z:\\tmp\\"},
      {u"Z:\\tmp\\..", u"Z:\\"},
      {u"Z:\\tmp/x", u"Z:\\tmp\\x"},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.ein));
    EXPECT_EQ(U8(VollerPfad(f.ein, aktuell)), U8(f.aus));
    bool voll = f.ein.size() >= 3 && f.ein[1] == u':' && f.ein[2] == u'\\';
    EXPECT_EQ(IsVollUndNormal(f.ein), voll && f.ein == f.aus);
  }
  EXPECT_EQ(U8(VollerPfad(u"x", u"Z:\\")), "Z:\\x");
}

TEST(WindowsView, PfadZuNativ) {
  const struct {
    std::u16string ein;
    std::string aus;
    uint32_t fehler;
  } faelle[] = {
      {u"Z:\\", "/", 0},
      {u"z:\\tmp\\a b", "/tmp/a b", 0},
      {u"Z:\\tmp\\", "/tmp/", 0},
      {u"Z:", "/", 0},
      {u"\\\\?\\Z:\\tmp", "/tmp", 0},
      {u"Z:\\a\uF03F\uF03Ab\uF001", "/a?:b\x01", 0},      // refused characters, mapped back
      {u"Z:\\caf\uF0E9", "/caf\xE9", 0},                  // a byte of invalid UTF-8
      {u"Z:\\\uF0EF\uF081\uF081", "/\xEF\x81\x81", 0},     // the raw bytes of U+F041
      {u"Z:\\\uF041\uF02F\uF000", "/\xEF\x81\x81\xEF\x80\xAF\xEF\x80\x80", 0},  // no mapping: plain UTF-8
      {u"Z:\\\u00e4\U0001F600", "/\xC3\xA4\xF0\x9F\x98\x80", 0},
      {u"Z:\\a\xD83D", "/a\xED\xA0\xBD", 0},                  // a lone surrogate half: its own bytes
      {u"Z:\\\xDE00\xD83D\xDE00", "/\xED\xB8\x80\xF0\x9F\x98\x80", 0},  // a low half, then a pair
      {u"C:\\x", "", WinFehler::PathNotFound},
      {u"Q:\\", "", WinFehler::PathNotFound},
      {u"\\\\srv\\share\\x", "", WinFehler::BadNetpath},
      {u"\\\\?\\UNC\\srv\\share", "", WinFehler::BadNetpath},
      {u"Z:\\a?b", "", WinFehler::InvalidName},
      {u"Z:\\a*\\b", "", WinFehler::InvalidName},
      {u"Z:\\a:b", "", WinFehler::InvalidName},
      {u"Z:\\a\x1F", "", WinFehler::InvalidName},
      {u"Z:\\a\"b", "", WinFehler::InvalidName},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(U8(f.ein));
    std::string nativ;
    uint32_t fehler = 99;
    EXPECT_EQ(PfadZuNativ(f.ein, nativ, fehler), f.fehler == 0);
    EXPECT_EQ(fehler, f.fehler);
    if (f.fehler == 0) {
      EXPECT_EQ(Hex(nativ), Hex(f.aus));
    }
  }
}

TEST(WindowsView, NameAusNativ) {
  const struct {
    std::string ein;
    std::u16string aus;
  } faelle[] = {
      {"a.txt", u"a.txt"},
      {"\xC3\xA4\xC3\x9F", u"\u00e4\u00df"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"a:b*c?d\"e<f>g|h\\i", u"a\uF03Ab\uF02Ac\uF03Fd\uF022e\uF03Cf\uF03Eg\uF07Ch\uF05Ci"},
      {"\x01\x1F\x7F", u"\uF001\uF01F\x7F"},
      {"caf\xE9", u"caf\uF0E9"},                          // Latin-1, not UTF-8
      {"\xC3", u"\uF0C3"},                                 // cut off
      {"\xC0\x80", u"\uF0C0\uF080"},                       // overlong
      {"\xED\xA0\x80", u"\uF0ED\uF0A0\uF080"},             // a surrogate half
      {"\xF4\x90\x80\x80", u"\uF0F4\uF090\uF080\uF080"},   // beyond U+10FFFF
      {"\xEF\x81\x81", u"\uF0EF\uF081\uF081"},             // U+F041 by its bytes
      {"\xEF\x80\x80", u"\uF0EF\uF080\uF080"},             // U+F000 likewise
      {"\xEF\x84\x80", u"\uF100"},                         // just outside the range
      {"\xEF\x7F\x80\xF0\x9F\x98", u"\uF0EF\x7F\uF080\uF0F0\uF09F\uF098"},  // broken, then cut off
      {"\xF0\x8F\xBF\xBF", u"\uF0F0\uF08F\uF0BF\uF0BF"},   // overlong four bytes
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(Hex(f.ein));
    EXPECT_EQ(NameAusNativ(f.ein), f.aus);
    std::string zurueck;
    EXPECT_TRUE(NameZuNativ(NameAusNativ(f.ein), zurueck));
    EXPECT_EQ(Hex(zurueck), Hex(f.ein));
  }
}

// Every name that Linux allows comes back to the same bytes, and its view
// never holds a character that Windows refuses.
TEST(WindowsView, EveryNativeNameRoundTrips) {
  std::mt19937 zufall(4711);
  std::uniform_int_distribution<int> laenge(1, 12), byte(1, 255);
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    for (int n = laenge(zufall); n > 0; --n) {
      int b = byte(zufall);
      // favour the bytes of multibyte sequences so that valid ones occur
      if (i % 2 && b < 0x80 && b != '/') b = 0x80 | (b & 0x3F);
      name += static_cast<char>(b == '/' ? 'x' : b);
    }
    std::u16string ansicht = NameAusNativ(name);
    for (char16_t c : ansicht) ASSERT_FALSE(IsVerbotenesZeichen(c)) << Hex(name);
    std::string zurueck;
    ASSERT_TRUE(NameZuNativ(ansicht, zurueck)) << Hex(name);
    ASSERT_EQ(Hex(zurueck), Hex(name));
  }
}

// Exactly the characters Windows refuses in names, over every unit.
TEST(WindowsView, RefusedCharactersAreExactlyWindowsOnes) {
  const std::u16string_view verboten = u"\\:*?\"<>|";
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    const bool soll = (c >= 1 && c <= 0x1F) || verboten.find(char16_t(c)) != std::u16string_view::npos;
    if (IsVerbotenesZeichen(char16_t(c)) != soll) ADD_FAILURE() << "unit " << c;
  }
}

TEST(WindowsView, NamesWithRefusedCharactersAreNotMapped) {
  const std::u16string namen[] = {u"a?", u"*", u"a:b", u"x|", u"<>", u"\"", u"a\\b", u"\t", std::u16string(1, 0)};
  for (auto& name : namen) {
    SCOPED_TRACE(U8(name));
    std::string nativ;
    EXPECT_FALSE(NameZuNativ(name, nativ));
  }
}

TEST(WindowsView, PfadAusNativ) {
  EXPECT_EQ(PfadAusNativ("/"), u"Z:\\");
  EXPECT_EQ(PfadAusNativ("/tmp//a/"), u"Z:\\tmp\\a");
  EXPECT_EQ(PfadAusNativ("/x/a:b/\xE9"), u"Z:\\x\\a\uF03Ab\\\uF0E9");
}

// Names that are no valid UTF-8, or hold characters that Windows refuses,
// keep their bytes when the program renames them away and back.
TEST(WindowsView, OddNamesSurviveARealRename) {
  TTempOrdner t;
  TDateiSystem& s = PlatformDatei();
  const std::string namen[] = {"caf\xE9.txt", "a:b?c.txt", "\xEF\x81\x81.txt", "tab\tname", "\xFF\xFE"};
  for (auto& name : namen) {
    SCOPED_TRACE(Hex(name));
    const std::string nativ = t.Nativ().string() + "/" + name;
    int fd = open(nativ.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
    std::u16string gelistet;
    ASSERT_TRUE(s.ListEintraege(t.Pfad() + u"*", [&](const TVerzeichnisEintrag& e) {
      if (e.Name != u"." && e.Name != u"..") gelistet = e.Name;
    }));
    ASSERT_EQ(gelistet, NameAusNativ(name));
    EXPECT_EQ(s.GetAttribute(t.Pfad() + gelistet, true).Oder(0), faNormal);
    TErgebnis hin = s.MoveEintrag(t.Pfad() + gelistet, t.Pfad() + u"neu");
    ASSERT_TRUE(hin) << hin.Fehler();
    EXPECT_EQ(t.Baum(), std::vector<std::u16string>{u"neu"});
    TErgebnis zurueck = s.MoveEintrag(t.Pfad() + u"neu", t.Pfad() + gelistet);
    ASSERT_TRUE(zurueck) << zurueck.Fehler();
    struct stat st;
    EXPECT_EQ(lstat(nativ.c_str(), &st), 0);
    ASSERT_EQ(unlink(nativ.c_str()), 0);
  }
}

}  // namespace
