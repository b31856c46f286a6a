#include "platform/XoUnicode.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
TEST(Unicode, AsciiCaseFoldingOnly) {
  EXPECT_TRUE(SameTextAscii(u"C:\\BIN\\Tool.EXE", u"c:\\bin\\tool.exe"));
  EXPECT_FALSE(SameTextAscii(u"ä", u"Ä"));
  EXPECT_FALSE(SameTextAscii(u"ab", u"abc"));
  EXPECT_FALSE(SameTextAscii(u"[", u"{"));  // only letters fold
}

TEST(Unicode, Utf8RoundTrip) {
  std::u16string text = u"Grüße € \xD83C\xDFB5";
  EXPECT_EQ(Utf8ToU16(U16ToUtf8(text)), text);
  EXPECT_EQ(U16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

// A surrogate half that is no part of a pair has no UTF-8 form: it becomes
// U+FFFD, and the character after it is kept.
TEST(Unicode, LoneSurrogatesToUtf8) {
  struct {
    const char* Name;
    std::u16string Ein;
    std::string Aus;
  } const faelle[] = {
      {"high half at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"low half alone", u"\xDE00" "b", "\xEF\xBF\xBD" "b"},
      {"halves the wrong way round", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two high halves, then a low one", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"last code points", u"\x7F\x80\u07FF\u0800\uFFFF\xDBFF\xDFFF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"U+0000 stays", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(U16ToUtf8(f.Ein), f.Aus);
  }
}

TEST(Unicode, BrokenUtf8SwallowsNothingThatFollows) {
  struct {
    const char* Name;
    std::string Ein;
    std::u16string Aus;
  } const faelle[] = {
      {"cut-off sequence", "a\xC3" "b", u"a\uFFFDb"},
      {"sequence cut off at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF" "x", u"\uFFFD\uFFFDx"},
      {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"stray continuation", "\x80z", u"\uFFFDz"},
      {"four bytes", "\xF0\x9F\x8E\xB5", u"\xD83C\xDFB5"},
      {"four bytes cut off", "\xF0\x9F\x8E", u"\uFFFD\uFFFD\uFFFD"},
      {"lead then no continuation", "\xC3" "A\xE2\x82" "B", u"\uFFFDA\uFFFD\uFFFDB"},
      {"last code points", "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uD7FF\uE000\uFFFF\xDBFF\xDFFF"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead bytes that start nothing", "\xC1\xBF\xF5\x80\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"U+0000 stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(Utf8ToU16(f.Ein), f.Aus);
  }
}
// The steps by one character report what the whole-text conversions
// replace: the Windows view and the keyboard build their own mapping on them.
TEST(Unicode, StepsReportInvalidAndCutOffSequences) {
  struct {
    const char* Name;
    std::string Ein;
    size_t Laenge;  // LiesUtf8 at 0
    char32_t Zeichen;
    bool Abgeschnitten;
  } const faelle[] = {
      {"ASCII", "a", 1, U'a', false},
      {"two bytes", "\xC3\xA4", 2, U'\u00e4', false},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600', false},
      {"two of three bytes", "\xE2\x82", 0, 0, true},
      {"one of four bytes", "\xF0", 0, 0, true},
      {"cut off, but already overlong", "\xE0\x80", 0, 0, true},
      {"cut off by a byte that continues nothing", "\xE2" "a", 0, 0, false},
      {"overlong lead byte", "\xC1", 0, 0, false},
      {"lead byte beyond U+10FFFF", "\xF5\x80", 0, 0, false},
      {"stray continuation", "\x80", 0, 0, false},
      {"complete but a surrogate", "\xED\xA0\x80", 0, 0, false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Name);
    char32_t c = 0;
    EXPECT_EQ(LiesUtf8(f.Ein, 0, c), f.Laenge);
    if (f.Laenge) {
      EXPECT_EQ(c, f.Zeichen);
    }
    EXPECT_EQ(IsUtf8Abgeschnitten(f.Ein, 0), f.Abgeschnitten);
  }
}

TEST(Unicode, Utf16BytesBothWays) {
  const std::u16string text = u"a\u00e4\u20ac\xD83D\xDE00\xDC00";
  const std::string le("a\0\xE4\0\xAC\x20\x3D\xD8\x00\xDE\x00\xDC", 12);
  EXPECT_EQ(EncodeUtf16LE(text), le);
  EXPECT_EQ(DecodeUtf16(le, false), text);
  EXPECT_EQ(DecodeUtf16(le + "\x41", false), text);  // an odd last byte is dropped
  EXPECT_EQ(DecodeUtf16(std::string("\0a\x20\xAC", 4), true), u"a\u20ac");
  EXPECT_EQ(EncodeUtf16LE(u""), "");
}

// What the walk stores of its listings must come back exactly, also the
// names that no strict UTF-8 can hold.
TEST(Unicode, ReversibleUtf8KeepsEveryText) {
  const std::u16string faelle[] = {
      u"",
      u"Track 000001 - Artist.mp3",
      u"\u00e4\u00df\u20ac\uffff\uf03a",
      u"\U0001F600x",
      std::u16string(1, char16_t(0xD800)) + u"a",          // lone high half
      u"a" + std::u16string(1, char16_t(0xDC00)),          // lone low half
      std::u16string{char16_t(0xDC00), char16_t(0xD800)},  // halves the wrong way round
      std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
  };
  std::string gepackt = "vorn";  // each text appended, as a listing packs its names
  std::u16string zurueck = u"ein l\u00e4ngerer Text davor";
  for (const auto& text : faelle) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(text.begin(), text.end())));
    const size_t ab = gepackt.size();
    HaengeUtf8UmkehrbarAn(gepackt, text);
    Utf8UmkehrbarZuU16(std::string_view(gepackt).substr(ab), zurueck);
    EXPECT_EQ(zurueck, text);
    const bool halbe = text != Utf8ToU16(U16ToUtf8(text));
    if (!halbe) {
      EXPECT_EQ(gepackt.substr(ab), U16ToUtf8(text));  // valid text: plain UTF-8
    }
  }
  EXPECT_TRUE(gepackt.starts_with("vorn"));
}

// The word test against the units one by one, for every mix of four lanes
// from values at the edges: at, below and above the bound, and the same
// with the top bit set, where a borrow or the lane's own top bit could fool it.
TEST(Unicode, WordTestFindsExactlyTheUnitsBelowABound) {
  for (const char16_t n : {char16_t(1), char16_t(u'\t' + 1), char16_t(u'\r' + 1), char16_t(0x8000)}) {
    SCOPED_TRACE(int(n));
    std::vector<char16_t> werte = {0, 1, 0x7FFF, 0x8000, 0xFFFF, char16_t(n - 1), n, char16_t(n + 1)};
    for (char16_t w : {char16_t(n - 1), n, char16_t(n + 1)}) werte.push_back(char16_t(w | 0x8000));
    for (char16_t a : werte)
      for (char16_t b : werte)
        for (char16_t c : werte)
          for (char16_t d : werte) {
            const char16_t lanes[4] = {a, b, c, d};
            const bool erwartet = a < n || b < n || c < n || d < n;
            ASSERT_EQ(Einheiten::HatUnter(Einheiten::Wort(lanes), n), erwartet) << int(a) << " " << int(b) << " " << int(c) << " " << int(d);
          }
  }
}

// The searches against the plain loop, on random texts of every length up
// to a few words, starting at every alignment, with matches anywhere or none.
TEST(Unicode, SearchesByWordFindWhatAPlainLoopFinds) {
  const char16_t zeichen[] = {u'a', u'\t', u'|', u'\r', u'\n', u'\\', u':', 0, 0x8009, 0xFFFF, 0x7C00, 0x090A};
  auto istBruch = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  auto wortBruch = [](uint64_t w) { return Einheiten::HatUnter(w, u'\r' + 1); };
  auto istTrenner = [](char16_t c) { return c == u'\t' || c == u'|'; };
  std::mt19937 zufall(24);
  for (int runde = 0; runde < 20000; ++runde) {
    std::u16string puffer(3 + zufall() % 16, u'a');
    const int treffer = zufall() % 3;  // how many units other than "a"
    for (int i = 0; i < treffer; ++i) puffer[zufall() % puffer.size()] = zeichen[zufall() % std::size(zeichen)];
    const std::u16string_view text = std::u16string_view(puffer).substr(zufall() % 4);
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
    size_t vorn = std::u16string_view::npos, hinten = vorn, trenner = vorn, letzterTrenner = vorn, null = vorn,
           bruchOderNull = vorn;
    for (size_t i = text.size(); i-- > 0;) {
      if (istBruch(text[i]) && hinten == std::u16string_view::npos) hinten = i;
      if (istBruch(text[i])) vorn = i;
      if (istTrenner(text[i]) && letzterTrenner == std::u16string_view::npos) letzterTrenner = i;
      if (istTrenner(text[i])) trenner = i;
      if (text[i] == 0) null = i;
      if (istBruch(text[i]) || text[i] == 0) bruchOderNull = i;
    }
    ASSERT_EQ(FindeEinheit(text, wortBruch, istBruch), vorn);
    ASSERT_EQ(FindeLetzteEinheit(text, wortBruch, istBruch), hinten);
    ASSERT_EQ(FindeEinesVon(text, u'\t', u'|'), trenner);
    ASSERT_EQ(FindeLetztesVon(text, u'\t', u'|'), letzterTrenner);
    ASSERT_EQ(FindeNull(text), null);
    ASSERT_EQ(FindeBruchOderNull(text), bruchOderNull);
  }
}
}  // namespace
