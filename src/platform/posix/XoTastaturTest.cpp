/*
 * Feeds byte strings to LiesTaste and compares the key events that come out, with no terminal
 * involved. Tasten cuts a string into keys much as TTerminal does, first with vollstaendig false
 * and then true, and also reports how many events the first pass gave. One test checks codes,
 * characters and that number from a table; the other checks that sequences starting with ESC never
 * yield the Esc key.
 */
#include "platform/posix/XoTastatur.h"

#include <gtest/gtest.h>

namespace {

// One expected event: vk is 0 for a key without a code, zeichen is 0 for a key without a
// character.
struct TErwartet {
  uint16_t vk;
  char16_t zeichen;
};

// All keys of the bytes, as the terminal reader takes them: complete keys
// first, the rest once no further byte comes.
std::vector<TEingabeEreignis> Tasten(std::string_view bytes, size_t& ohneWarten) {
  std::vector<TEingabeEreignis> ereignisse;
  // Both loops share pos, so the second goes on where the first stopped. For two ESC bytes the
  // first pass takes one and stops at the other, which could still start a sequence; the second
  // pass takes that one.
  size_t pos = 0;
  while (size_t n = LiesTaste(bytes.substr(pos), false, ereignisse)) pos += n;
  ohneWarten = ereignisse.size();
  while (size_t n = LiesTaste(bytes.substr(pos), true, ereignisse)) pos += n;
  // With vollstaendig set, LiesTaste returns 0 only for an empty front, so both loops together
  // must use up every byte.
  EXPECT_EQ(pos, bytes.size());
  return ereignisse;
}

TEST(Tastatur, BytesBecomeKeyEvents) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<TErwartet> tasten;
    size_t ohneWarten;  // keys known before the sequence timeout
  } faelle[] = {
      {"letter", "a", {{'A', u'a'}}, 1},
      {"digit and space", "1 ", {{'1', u'1'}, {' ', u' '}}, 2},
      {"Enter", "\r", {{13, u'\r'}}, 1},
      {"Enter as LF", "\n", {{13, u'\r'}}, 1},
      {"Backspace", "\x7F", {{8, 8}}, 1},
      {"Tab", "\t", {{9, u'\t'}}, 1},
      {"Ctrl+A", "\x01", {{'A', 1}}, 1},
      {"umlaut", "\xC3\xA4", {{0, u'\u00e4'}}, 1},
      {"euro", "\xE2\x82\xAC", {{0, u'\u20ac'}}, 1},
      {"beyond the BMP", "\xF0\x9F\x98\x80", {{0, 0xD83D}, {0, 0xDE00}}, 2},
      {"invalid byte", "\xE9x", {{0, 0xF0E9}, {'X', u'x'}}, 2},
      {"cut-off UTF-8", "\xC3", {{0, 0xF0C3}}, 0},
      {"cut-off UTF-8 that could never be valid", "\xE0\x80", {{0, 0xF0E0}, {0, 0xF080}}, 0},
      {"broken UTF-8 before a letter", "\xE2\x82q", {{0, 0xF0E2}, {0, 0xF082}, {'Q', u'q'}}, 3},
      {"surrogate in UTF-8", "\xED\xA0\x80", {{0, 0xF0ED}, {0, 0xF0A0}, {0, 0xF080}}, 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {{0, 0xF0F4}, {0, 0xF090}, {0, 0xF080}, {0, 0xF080}}, 4},
      {"overlong", "\xC1\xBF", {{0, 0xF0C1}, {0, 0xF0BF}}, 2},
      {"lone Esc", "\x1B", {{27, 0x1B}}, 0},
      {"Esc twice", "\x1B\x1B", {{27, 0x1B}, {27, 0x1B}}, 1},
      {"arrow up", "\x1B[A", {{0x26, 0}}, 1},
      {"arrow left, application mode", "\x1BOD", {{0x25, 0}}, 1},
      {"F1", "\x1BOP", {{0x70, 0}}, 1},
      {"F5", "\x1B[15~", {{0x74, 0}}, 1},
      {"F12", "\x1B[24~", {{0x7B, 0}}, 1},
      {"F1 of the Linux console", "\x1B[[A", {{0x70, 0}}, 1},
      {"Shift+arrow right", "\x1B[1;2C", {{0x27, 0}}, 1},
      {"Delete", "\x1B[3~", {{0x2E, 0}}, 1},
      {"unknown sequence", "\x1B[99z", {{0, 0}}, 1},
      {"cut-off sequence", "\x1B[1;", {{0, 0}}, 0},
      {"Esc then a letter", "\x1Bx", {{27, 0x1B}, {'X', u'x'}}, 2},
      {"arrow then letter", "\x1B[Bq", {{0x28, 0}, {'Q', u'q'}}, 2},
      {"letter then Esc", "q\x1B", {{'Q', u'q'}, {27, 0x1B}}, 1},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.name);
    size_t ohneWarten = 0;
    auto ereignisse = Tasten(f.bytes, ohneWarten);
    // Ends the test on a mismatch, because the loop below indexes f.tasten by the number of events
    // received.
    ASSERT_EQ(ereignisse.size(), f.tasten.size());
    for (size_t i = 0; i < ereignisse.size(); ++i) {
      EXPECT_TRUE(ereignisse[i].IsTaste);
      EXPECT_TRUE(ereignisse[i].TasteUnten);
      // For F12 the number 24 gives 0x70 + 24 - 13 = 0x7B.
      EXPECT_EQ(ereignisse[i].VirtualKey, f.tasten[i].vk) << i;
      EXPECT_EQ(ereignisse[i].Zeichen, f.tasten[i].zeichen) << i;
    }
    EXPECT_EQ(ohneWarten, f.ohneWarten);
  }
}

// Only a lone ESC is the Esc key: the ESC of a sequence never is.
TEST(Tastatur, SequencesNeverCountAsEsc) {
  // The two cut-off strings stay unread in the first pass; the second turns each into one key with
  // code 0.
  for (std::string bytes : {"\x1B[A", "\x1B[21~", "\x1BOQ", "\x1B[", "\x1BO", "\x1B[1;5D"}) {
    SCOPED_TRACE(bytes.substr(1));
    size_t ohneWarten;
    for (auto& e : Tasten(bytes, ohneWarten)) {
      EXPECT_NE(e.VirtualKey, VK_ESCAPE_);
      EXPECT_EQ(e.Zeichen, 0);
    }
  }
}

}  // namespace
