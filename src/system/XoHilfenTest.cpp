#include "XoHilfen.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"

namespace {
TEST(Pfadteile, Table) {
  struct {
    std::u16string Pfad, Ordner, Name, Ext, Laufwerk;
  } const faelle[] = {
      {u"d:\\Musik\\a.mp3", u"d:\\Musik\\", u"a.mp3", u".mp3", u"d:"},
      {u"d:\\Musik\\", u"d:\\Musik\\", u"", u"", u"d:"},
      {u"d:a.txt", u"d:", u"a.txt", u".txt", u"d:"},
      {u"archive.tar.gz", u"", u"archive.tar.gz", u".gz", u""},
      {u"Version 1.5", u"", u"Version 1.5", u".5", u""},
      {u".profile", u"", u".profile", u".profile", u""},
      {u"abc.", u"", u"abc.", u".", u""},
      {u"a.b\\c", u"a.b\\", u"c", u"", u""},
      {u"\\\\server\\share\\Musik\\*.mp3", u"\\\\server\\share\\Musik\\", u"*.mp3", u".mp3",
       u"\\\\server\\share"},
      {u"\\\\server", u"\\\\", u"server", u"", u"\\\\server"},
      {u"", u"", u"", u"", u""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Pfad));
    EXPECT_EQ(ExtractFilePath(f.Pfad), f.Ordner);
    EXPECT_EQ(ExtractFileName(f.Pfad), f.Name);
    EXPECT_EQ(ExtractFileExt(f.Pfad), f.Ext);
    EXPECT_EQ(ExtractFileDrive(f.Pfad), f.Laufwerk);
  }
}

TEST(Pfadteile, ChangeFileExtAndTrailingBackslash) {
  EXPECT_EQ(ChangeFileExt(u"C:\\Bin\\tool.exe", u".log"), u"C:\\Bin\\tool.log");
  EXPECT_EQ(ChangeFileExt(u"Z:\\usr\\bin\\tool", u".dat"), u"Z:\\usr\\bin\\tool.dat");
  EXPECT_EQ(ChangeFileExt(u"Z:\\a.b\\tool", u".dat"), u"Z:\\a.b\\tool.dat");
  EXPECT_EQ(IncludeTrailingBackslash(u"d:\\x"), u"d:\\x\\");
  EXPECT_EQ(IncludeTrailingBackslash(u"d:\\x\\"), u"d:\\x\\");
  EXPECT_EQ(IncludeTrailingBackslash(u""), u"\\");
}

TEST(Text, TrimRemovesEveryControlCharacterAtBothEnds) {
  EXPECT_EQ(Trim(u" \t\x01 a b \r\n"), u"a b");
  EXPECT_EQ(Trim(u"\x1F\x20"), u"");
  EXPECT_EQ(Trim(u"\x21"), u"!");
  EXPECT_TRUE(IsBlank(u" \t\x1F"));
  EXPECT_FALSE(IsBlank(u" x "));
}

TEST(Text, AsciiCaseFoldingOnly) {
  EXPECT_TRUE(SameTextAscii(u"C:\\BIN\\Tool.EXE", u"c:\\bin\\tool.exe"));
  EXPECT_FALSE(SameTextAscii(u"ä", u"Ä"));
  EXPECT_FALSE(SameTextAscii(u"ab", u"abc"));
  EXPECT_FALSE(SameTextAscii(u"[", u"{"));  // only letters fold
}

TEST(Text, UpperCaseKeepsLength) {
  struct {
    std::u16string Ein, Aus;
  } const faelle[] = {
      {u"abc", u"ABC"}, {u"ä ö ü", u"Ä Ö Ü"}, {u"ß", u"ß"}, {u"\u00FF", u"\u0178"},
      {u"\xD83D\xDE00", u"\xD83D\xDE00"},  // surrogate halves stay
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Ein));
    EXPECT_EQ(UpperCase(f.Ein), f.Aus);
  }
}

TEST(Stringliste, SplitAtEveryLineBreakAndStopAtNul) {
  struct {
    std::u16string Text;
    TStringList Zeilen;
  } const faelle[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\nb\rc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF then CR: two breaks
      {u"\r\n\r\n", {u"", u""}},
      {std::u16string(u"a\r\nb\0c\r\nd", 10), {u"a", u"b"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Text));
    EXPECT_EQ(SplitZeilen(f.Text), f.Zeilen);
  }
  EXPECT_EQ(JoinZeilen({u"a", u"", u"b"}), u"a\r\n\r\nb\r\n");
  EXPECT_EQ(JoinZeilen({}), u"");
}

TEST(Text, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(Format(u"Die Datei \"%s\" nach \"%s\"", {u"a", u"b"}), u"Die Datei \"a\" nach \"b\"");
  EXPECT_EQ(Format(u"%s%%s", {u"x"}), u"x%%s");  // no value left: stays
  EXPECT_EQ(Format(u"100%", {}), u"100%");
}

TEST(Text, Utf8RoundTrip) {
  std::u16string text = u"Grüße € \xD83C\xDFB5";
  EXPECT_EQ(Utf8ToU16(U16ToUtf8(text)), text);
  EXPECT_EQ(U16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

// A surrogate half that is no part of a pair has no UTF-8 form: it becomes
// U+FFFD, and the character after it is kept.
TEST(Text, LoneSurrogatesToUtf8) {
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

TEST(Text, BrokenUtf8SwallowsNothingThatFollows) {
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
}  // namespace
