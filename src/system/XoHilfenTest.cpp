/*
 * Checks the shared path and text helpers by tables and single calls: cutting a path into its
 * parts, trimming, upper-casing, splitting into lines, filling placeholders and grouping digits.
 * The table tests set each input as the trace, so that a failure names the row it came from. The
 * tests keep no state between them and can run in any order.
 */
#include "system/XoHilfen.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"

namespace {
TEST(Pfadteile, Table) {
  // In each row Ordner and Name joined give Pfad again. The row a.b\c has no extension, because a
  // backslash follows its only dot.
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
  // The dot belongs to the folder, so ".dat" is appended to "tool" and "a.b" stays whole.
  EXPECT_EQ(ChangeFileExt(u"Z:\\a.b\\tool", u".dat"), u"Z:\\a.b\\tool.dat");
  EXPECT_EQ(IncludeTrailingBackslash(u"d:\\x"), u"d:\\x\\");
  EXPECT_EQ(IncludeTrailingBackslash(u"d:\\x\\"), u"d:\\x\\");
  // LaufwerksWurzel relies on this: an empty drive becomes "\", the root of the current one.
  EXPECT_EQ(IncludeTrailingBackslash(u""), u"\\");
}

TEST(Text, TrimRemovesEveryControlCharacterAtBothEnds) {
  // The blank after \x01 also ends the hex escape, which would otherwise take in the letter a as a
  // digit.
  EXPECT_EQ(Trim(u" \t\x01 a b \r\n"), u"a b");
  EXPECT_EQ(Trim(u"\x1F\x20"), u"");
  EXPECT_EQ(Trim(u"\x21"), u"!");
  EXPECT_TRUE(IsBlank(u" \t\x1F"));
  EXPECT_FALSE(IsBlank(u" x "));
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
  // The last row gives its length, because the constructor from a bare literal would stop at the
  // U+0000.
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
}

TEST(Text, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(Format(u"Die Datei \"%s\" nach \"%s\"", {u"a", u"b"}), u"Die Datei \"a\" nach \"b\"");
  // "%%" is no escape here: both signs stay in the result.
  EXPECT_EQ(Format(u"%s%%s", {u"x"}), u"x%%s");  // no value left: stays
  EXPECT_EQ(Format(u"100%", {}), u"100%");
}

}  // namespace

TEST(GroupTausender, PutsADotBeforeEveryGroupOfThree) {
  struct Fall {
    int32_t Zahl;
    const char* Text;
  } faelle[] = {{0, "0"},          {7, "7"},           {999, "999"},           {1000, "1.000"},
                {12345, "12.345"}, {123456, "123.456"}, {1234567, "1.234.567"}, {2147483647, "2.147.483.647"}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.Zahl);
    EXPECT_EQ(U8(GroupTausender(f.Zahl)), f.Text);
  }
}

TEST(GroupTausender, NegativeNumbersKeepTheirSignInFront) {
  EXPECT_EQ(U8(GroupTausender(-123)), "-123");
  EXPECT_EQ(U8(GroupTausender(-1234)), "-1.234");
  // The parameter is int64_t, so the magnitude 2147483648, too large for int32_t, still fits.
  EXPECT_EQ(U8(GroupTausender(INT32_MIN)), "-2.147.483.648");
}
