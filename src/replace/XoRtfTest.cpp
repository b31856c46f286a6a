/*
 * Feeds rich-text bytes to ConvertRtfText and compares the whole resulting text, so a stray blank
 * or a lost break fails as surely as a wrong letter. One table holds small documents with their
 * text, a second holds input that must be refused, and a third names sample files with their
 * lines. The samples also pass through GetDateiTypVon and DecodeTextDatei, which ties the reader
 * to the way LoadTextDatei uses it. A new case is normally just a new row, as the loops treat the
 * rows of a table alike.
 */
#include "replace/XoRtf.h"

#include <gtest/gtest.h>

#include "XoTestHilfen.h"
#include "XoTestdaten.h"
#include "replace/XoTextDatei.h"
#include "system/XoHilfen.h"

namespace {

// One document and the exact text it must give. Rtf is a std::string, not a C string, so that a
// row can hold raw bytes and state its own length.
struct TRtfFall {
  const char* Name;
  std::string Rtf;
  std::u16string Text;
};

TEST(Rtf, TextOfTheBody) {
  const TRtfFall faelle[] = {
      {"paragraphs", R"({\rtf1 Hallo\par Welt})", u"Hallo\r\nWelt"},
      {"line, tab", R"({\rtf1 a\line b\tab c\par})", u"a\r\nb\tc\r\n"},
      {"escaped braces and backslash", R"({\rtf1 \{x\} \\ y})", u"{x} \\ y"},
      {"the space after a control word delimits it", R"({\rtf1 \b fett\b0  normal})", u"fett normal"},
      {"line ends in the file are no text", "{\\rtf1 ab\r\ncd\ne}", u"abcde"},
      {"backslash before a line end is a paragraph", "{\\rtf1 a\\\r\nb}", u"a\r\nb"},
      {"hex escapes in Windows-1252 by default", R"({\rtf1 Gr\'fc\'dfe \'80})", u"Grüße €"},
      {"raw 8-bit bytes", "{\\rtf1 Gr\xFC\xDF}", u"Grüß"},
      {"document code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"При"},
      {"code page of the font's character set",
       R"({\rtf1\ansi\deff0{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset204 Arial Cyr;}{\f2\fcharset161 Arial Greek;}})"
       R"(\f1 \'cf\'f0\'e8 {\f2 \'e1} \f0 \'e4})",
       u"При α ä"},
      {"\\plain returns to the default font",
       R"({\rtf1\deff1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 B;}}\f0 \'e4\plain \'e4})", u"äд"},
      {"double-byte characters", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83e})", u"あテ"},
      {"unicode escapes with fallback, negative values", R"({\rtf1 \u8364?\u-10179?\u-8704? x})", u"€😀 x"},
      {"\\uc2 drops two fallback bytes", R"({\rtf1\uc2 \u12354\'82\'a0 b})", u"あ b"},
      {"\\uc0 drops none", R"({\rtf1\uc0 \u252 x})", u"üx"},
      {"\\uc holds for its group only", R"({\rtf1 {\uc2 \u8364 ab}\u8364 ab})", u"€€b"},
      {"a group ends the fallback", R"({\rtf1 \u8364{x}})", u"€x"},
      {"destinations without body text",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s0 Normal;}})"
       R"({\info{\title Titel}{\author Ich}}{\*\generator X;}{\header Kopf\par}{\footer Fuss\par})"
       R"({\footnote Note}{\*\unbekannt Geheim}{\pict\pngblip 89504e47}Text})",
       u"Text"},
      {"binary data may hold braces", R"({\rtf1 a{\pict\bin4 }}{\}b})", u"ab"},
      {"field result without its instruction", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})",
       u"Link"},
      {"\\upr: the Unicode part counts", R"({\rtf1 {\upr{A\'e4}{\*\ud{U\u228?}}}})", u"Uä"},
      {"list numbers are no text", R"({\rtf1 {\listtext 1.\tab}Eins{\pntext 2.}})", u"Eins"},
      {"special characters",
       R"({\rtf1 a\~b\-c\_d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       u"a\u00A0bc\u2011d—–•‘’“”"},
      {"table cells", R"({\rtf1 a\cell b\cell\row})", u"a\tb\t\r\n"},
      {"blanks and NUL after the document", std::string("{\\rtf1 a}\r\n\0", 10), u"a"},
      {"no version number", R"({\rtf a})", u"a"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.Name);
    std::u16string text;
    // A refused document ends the test here, since its text would mean nothing in the comparison
    // below.
    ASSERT_TRUE(ConvertRtfText(fall.Rtf, text));
    EXPECT_EQ(U8(text), U8(fall.Text));
  }
}

// Only the return value is checked; what a refused document leaves in text is left open. Callers
// depend on this false: DecodeTextDatei then reads the same bytes as plain text.
TEST(Rtf, RejectsWhatIsNoRichText) {
  const std::pair<const char*, std::string> faelle[] = {
      {"empty", ""},
      {"group never closed", R"({\rtf1 abc)"},
      {"inner group never closed", R"({\rtf1 {abc})"},
      {"one brace too many", R"({\rtf1 a}})"},
      {"text after the document", R"({\rtf1 a} b)"},
      {"no \rtf word", R"({\rtfx a})"},
      {"starts with {\r only", R"({\r a})"},
      {"backslash at the end", R"({\rtf1 a\)"},
      {"binary data longer than the file", R"({\rtf1 {\pict\bin99 ab}})"},
  };
  for (const auto& [name, rtf] : faelle) {
    SCOPED_TRACE(name);
    std::u16string text;
    EXPECT_FALSE(ConvertRtfText(rtf, text));
  }
}

// Documents written by word processors (see tests/daten/README.md).
TEST(Rtf, DocumentsOfWordProcessors) {
  // The expected lines stand without their line ends; an empty entry is an empty paragraph.
  const std::pair<const char*, TStringList> faelle[] = {
      {"libreoffice-beispiel.rtf",
       {u"S \"The ", u"E ", u"", u"   s _", u"e  ", u"S \"", u"E #", u"S live\"", u"E (Live)"}},
      {"libreoffice-umlaute.rtf", {u"S Grüße", u"E Größe €", u"S \"Straße", u"E Ωμέγα Привет 😀 „zitiert“"}},
      {"libreoffice-kopf.rtf",
       {u"S Kapitel", u"E Abschnitt", u"S Tab\tZeile", u"E Zeilenumbruch", u"S {Klammer} \\Rückstrich",
        u"E Ελληνικά € ‰ Ā"}},
      {"libreoffice-bild.rtf", {u"S Bild", u"E Foto", u"", u"Ein Bild mit {Klammern}", u"S Ärger", u"E Freude €"}},
      {"pandoc-umlaute.rtf",
       {u"S Grüße", u"E Größe €", u"S \"Straße", u"E Ωμέγα Привет 😀 „zitiert“ \\ {x}"}},
      {"pandoc-bild.rtf", {u"S Bild", u"E Foto", u"", u"S Ärger", u"E Freude €"}},
  };
  for (const auto& [datei, zeilen] : faelle) {
    SCOPED_TRACE(datei);
    std::string rtf = LiesTestdaten(datei);
    // LoadTextDatei picks the decoder by this kind, so a sample taken for another kind would never
    // reach the rich-text reader there.
    ASSERT_EQ(GetDateiTypVon(rtf), dtRtf);
    std::u16string text;
    // Asserted by itself because DecodeTextDatei hides a refusal: it would fall back to plain text
    // and show only a long difference.
    ASSERT_TRUE(ConvertRtfText(rtf, text));
    std::u16string erwartet;
    // Each line gets a CR LF, the last too, because DecodeTextDatei adds one where the document
    // ends without it. A final \par therefore makes no difference to the result.
    for (const auto& z : zeilen) erwartet += z + u"\r\n";
    EXPECT_EQ(U8(DecodeTextDatei(rtf, dtRtf)), U8(erwartet));
  }
}

}  // namespace
