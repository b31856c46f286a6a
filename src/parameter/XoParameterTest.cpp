/*
 * Checks how a command line turns into file arguments and switches, one stage at a time and then
 * end to end. SplitKommandozeile is fed raw lines directly, while GetParameterZeile,
 * SplitParameter and TParamClass built from an empty list read the process arguments, which a
 * TProgrammSystem object supplies. That object therefore has to be filled before the call under
 * test. Most tests walk a table of cases and compare whole lists, so order and count matter as
 * much as text.
 */
#include "parameter/XoParameter.h"

#include <gtest/gtest.h>

#include "XoTestProgramm.h"

namespace {
TCharSet NurSchraegstrich() {
  TCharSet zeichen;
  zeichen.set(u'/');
  return zeichen;
}

// Each entry is built from a null-terminated literal, so a text with U+0000 inside would be cut
// short here.
TStringDynArray Liste(std::initializer_list<const char16_t*> werte) { return {werte.begin(), werte.end()}; }

// Reads through the public accessor, whose index runs from 1 to the count inclusive.
TStringDynArray Dateien(const TParamClass& p) {
  TStringDynArray d;
  for (int i = 1; i <= p.DateienCount(); ++i) d.push_back(p.GetDateien(i));
  return d;
}

TStringDynArray Schalter(const TParamClass& p) {
  TStringDynArray d;
  for (int i = 1; i <= p.ParameterCount(); ++i) d.push_back(p.GetParameter(i));
  return d;
}

std::vector<std::string> U8Liste(const TStringDynArray& liste) {
  std::vector<std::string> r;
  for (const auto& s : liste) r.push_back(U8(s));
  return r;
}
}  // namespace

// Stage 1: quoting, blanks and the program name.
TEST(SplitKommandozeile, CutsTheLineByTheQuotingRule) {
  // Quote pairs are skipped only between arguments. In the case with three quotes, the first two
  // vanish as an empty pair and the third opens a run that lasts to the end of the line, giving "
  // b" with its blank. A backslash does not escape a quote.
  struct Fall {
    const char16_t* Zeile;
    TStringDynArray Argumente;
  } faelle[] = {
      {u"", {}},
      {u"prog", {}},
      {u"prog  d:\\x\\*.mp3 /l:liste.dat /G", Liste({u"d:\\x\\*.mp3", u"/l:liste.dat", u"/G"})},
      {u"\"C:\\Program Files\\prog.exe\" a", Liste({u"a"})},
      {u"prog \"d:\\my files\\*.*\"", Liste({u"d:\\my files\\*.*"})},
      {u"prog \"/g /v\"", Liste({u"/g /v"})},
      {u"prog \"\" /r", Liste({u"/r"})},
      {u"prog \"\"\"\" a \"\" b", Liste({u"a", u"b"})},
      {u"prog \" \" x", Liste({u" ", u"x"})},
      {u"prog \"a|b\"", Liste({u"a|b"})},
      {u"prog a\"b c\"d e", Liste({u"ab cd", u"e"})},
      {u"prog \"a b", Liste({u"a b"})},
      {u"prog a\\\"b", Liste({u"a\\b"})},
      {u"prog\ta\r\nb\x01" u"c", Liste({u"a", u"b", u"c"})},
      {u"prog a \"\"\" b", Liste({u"a", u" b"})},
      // A lone quote at the end gives an empty argument: the count stops.
      {u"prog a \"", Liste({u"a"})},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    EXPECT_EQ(U8Liste(SplitKommandozeile(f.Zeile)), U8Liste(f.Argumente));
  }
}

TEST(SplitKommandozeile, EndsTheLineAtTheFirstNul) {
  // The explicit length of 10 keeps the U+0000 and the text after it in the string; without it the
  // constructor would stop there itself and the cut would go untested.
  std::u16string zeile(u"prog a\0b c", 10);
  EXPECT_EQ(U8Liste(SplitKommandozeile(zeile)), std::vector<std::string>{"a"});
}

// Stages 1 to 3 together, with the process command line of the platform.
TEST(TParamClass, SplitsTheProcessCommandLine) {
  // Quotes protect blanks but not prefix characters or "|", since the later stages no longer see
  // them. From "a/b c" come the file "a" and the switch "/B c"; the next argument, d, starts
  // afresh as a file. In "/ b" the second character is the blank, so upper-casing leaves the b
  // alone.
  struct Fall {
    const char16_t* Zeile;
    TStringDynArray Dateien;
    TStringDynArray Parameter;
  } faelle[] = {
      {u"prog  d:\\x\\*.mp3 /l:liste.dat /G", Liste({u"d:\\x\\*.mp3"}), Liste({u"/L:liste.dat", u"/G"})},
      {u"prog \"d:\\my files\\*.*\"", Liste({u"d:\\my files\\*.*"}), {}},
      {u"prog /E:/x", {}, Liste({u"/E:", u"/X"})},
      {u"prog d:\\a\\*.txt/v", Liste({u"d:\\a\\*.txt"}), Liste({u"/V"})},
      {u"prog c:\\x/y", Liste({u"c:\\x"}), Liste({u"/Y"})},
      {u"prog /a/b", {}, Liste({u"/A", u"/B"})},
      {u"prog \"/g /v\"", {}, Liste({u"/G", u"/V"})},
      {u"prog \"\" /r", {}, Liste({u"/R"})},
      {u"prog \" \" x", Liste({u"x"}), {}},
      {u"prog \"a|b\"", Liste({u"a", u"b"}), {}},
      {u"prog /", {}, Liste({u"/"})},
      {u"prog /ä", {}, Liste({u"/Ä"})},
      {u"prog /l:Liste.dat", {}, Liste({u"/L:Liste.dat"})},
      {u"prog \"a/b c\" d", Liste({u"a", u"d"}), Liste({u"/B c"})},
      {u"prog \" a / b \"", Liste({u"a"}), Liste({u"/ b"})},
      {u"prog", {}, {}},
      {u"prog  \"\"  \" \" ", {}, {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    TProgrammSystem system;
    system.SetKommandozeile(f.Zeile);
    // The empty list makes the constructor fetch and parse the process arguments at once, so the
    // command line must be set by now.
    TParamClass p({}, NurSchraegstrich(), true);
    EXPECT_EQ(U8Liste(Dateien(p)), U8Liste(f.Dateien));
    EXPECT_EQ(U8Liste(Schalter(p)), U8Liste(f.Parameter));
  }
}

// The separator depends on the position in the list, not on whether more text follows: a blank
// last argument leaves "a|b|", and SplitParameter then drops the empty part. Parts are not trimmed
// again at this stage, hence "x " and " y".
TEST(GetParameterZeile, JoinsTrimmedArgumentsWithoutGaps) {
  struct Fall {
    TStringDynArray Argumente;
    const char16_t* Zeile;
    TStringDynArray Teile;
  } faelle[] = {
      {Liste({u"d:\\x\\*.mp3", u"/l:liste.dat", u"/G"}), u"d:\\x\\*.mp3|/l:liste.dat|/G",
       Liste({u"d:\\x\\*.mp3", u"/l:liste.dat", u"/G"})},
      {Liste({u"a", u" ", u"b"}), u"a|b", Liste({u"a", u"b"})},
      {Liste({u"a", u"b", u"  "}), u"a|b|", Liste({u"a", u"b"})},
      {Liste({u" a ", u"\tb"}), u"a|b", Liste({u"a", u"b"})},
      {Liste({u"a||b", u"|c"}), u"a||b||c", Liste({u"a", u"b", u"c"})},
      {Liste({u" x | y "}), u"x | y", Liste({u"x ", u" y"})},
      {{}, u"", {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(U8(f.Zeile));
    TProgrammSystem system;
    system.SetArgumente(f.Argumente);
    EXPECT_EQ(U8(GetParameterZeile()), U8(f.Zeile));
    EXPECT_EQ(U8Liste(SplitParameter()), U8Liste(f.Teile));
  }
}

// On POSIX the shell has split the line; an empty argument vanishes just as
// an empty pair of quotes does on Windows.
TEST(GetParameterZeile, DropsEmptyArgumentsOfTheList) {
  // Empty entries are gone before the joining starts, so no trailing "|" remains, unlike with a
  // last argument of blanks.
  TProgrammSystem system;
  system.SetArgumente(Liste({u"a", u"", u"b", u""}));
  EXPECT_EQ(U8(GetParameterZeile()), "a|b");
}

TEST(TParamClass, GivenArgumentsAreTakenAsTheyAre) {
  TProgrammSystem system;
  system.SetArgumente(Liste({u"nicht", u"benutzt"}));
  // A non-empty list bypasses the process arguments and the joining, so "a|b" stays one file.
  // Trimming still applies, and false keeps the switch letters in lower case.
  TParamClass p(Liste({u"a|b", u"  /x  ", u"c/d/e"}), NurSchraegstrich(), false);
  EXPECT_EQ(U8Liste(Dateien(p)), (std::vector<std::string>{"a|b", "c"}));
  EXPECT_EQ(U8Liste(Schalter(p)), (std::vector<std::string>{"/x", "/d", "/e"}));
}

TEST(TParamClass, SeveralPrefixCharacters) {
  TCharSet zeichen;
  zeichen.set(u'/');
  zeichen.set(u'-');
  // In "a-b/c" each prefix closes the piece before it, giving a, -b and /c. Nothing precedes the
  // prefix in "-d", so no empty file entry arises.
  TParamClass p(Liste({u"a-b/c", u"-d"}), zeichen, true);
  EXPECT_EQ(U8Liste(Dateien(p)), std::vector<std::string>{"a"});
  EXPECT_EQ(U8Liste(Schalter(p)), (std::vector<std::string>{"-B", "/C", "-D"}));
}

// A character above U+00FF is never a prefix character.
TEST(TParamClass, CharactersAbove255AreNeverPrefixes) {
  TCharSet alle;
  // With all 256 bits set, the x starts a switch of its own, while U+2044 lies beyond the set and
  // stays a file. This accounts for the single switch expected below.
  alle.set();
  TParamClass p(Liste({u"\u2044x"}), alle, true);
  EXPECT_EQ(p.ParameterCount(), 1);
  EXPECT_EQ(U8(p.GetDateien(1)), U8(u"\u2044"));
}

TEST(TParamClass, IndexOutsideTheListGivesEmptyText) {
  // The list holds one blank argument rather than none, because an empty list would bring in the
  // process arguments; trimming leaves nothing to store.
  TParamClass leer(Liste({u" "}), NurSchraegstrich(), true);
  EXPECT_EQ(leer.DateienCount(), 0);
  EXPECT_EQ(leer.ParameterCount(), 0);
  EXPECT_EQ(leer.GetDateien(1), u"");
  EXPECT_EQ(leer.GetParameter(1), u"");

  TParamClass p(Liste({u"a", u"b", u"/c"}), NurSchraegstrich(), true);
  EXPECT_EQ(p.GetDateien(0), u"");
  EXPECT_EQ(p.GetDateien(-1), u"");
  EXPECT_EQ(p.GetDateien(2), u"b");
  EXPECT_EQ(p.GetDateien(3), u"");
  EXPECT_EQ(p.GetParameter(1), u"/C");
  EXPECT_EQ(p.GetParameter(2), u"");
}
