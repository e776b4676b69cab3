#include "core/text/render.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {
std::string text_of(const Shown& s) { return std::string(s.text, s.size); }
}  // namespace

// Bytes shown as cat -v shows them: the notation, and one column a character.
TEST(Render, ControlAndHighBytesAsCatShowsThem) {
  struct Case {
    unsigned char byte;
    const char* shown;
  };
  const Case carets[] = {{0x00, "^@"}, {0x01, "^A"}, {0x1B, "^["}, {0x1F, "^_"}, {0x7F, "^?"}};
  for (const Case& c : carets) {
    EXPECT_TRUE(is_control(c.byte)) << int(c.byte);
    Shown s = caret(c.byte);
    EXPECT_EQ(text_of(s), c.shown);
    EXPECT_EQ(s.width, 2);
  }
  const Case high[] = {{0x80, "M-^@"}, {0x81, "M-^A"}, {0xC0, "M-@"}, {0xE1, "M-a"}, {0xFF, "M-^?"}, {0xA0, "M- "}};
  for (const Case& c : high) {
    Shown s = invalid_high(c.byte);
    EXPECT_EQ(text_of(s), c.shown);
    EXPECT_EQ(s.width, static_cast<int>(s.size));
  }
  EXPECT_FALSE(is_control(' '));
  EXPECT_FALSE(is_control('~'));
  EXPECT_EQ(printable_or_question('A'), 'A');
  EXPECT_EQ(printable_or_question('\t'), '?');
  EXPECT_EQ(printable_or_question('\x7F'), '?');
  EXPECT_EQ(printable_or_question('\xE9'), '?');
}

// Which bytes begin a UTF-8 character and which continue one: C0, C1 and
// F5 up begin none; an encoded C1 control (C2 80 to C2 9F) is not taken.
TEST(Render, Utf8SequencesAndWidths) {
  struct Lead {
    unsigned char byte;
    size_t continuations;
  };
  const Lead leads[] = {{0x41, 0}, {0x80, 0}, {0xC1, 0}, {0xC2, 1}, {0xDF, 1},
                        {0xE0, 2}, {0xEF, 2}, {0xF0, 3}, {0xF4, 3}, {0xF5, 0}};
  for (const Lead& l : leads) EXPECT_EQ(utf8_continuations(l.byte), l.continuations) << int(l.byte);
  EXPECT_FALSE(continues_utf8("\xC2", 0x80));
  EXPECT_FALSE(continues_utf8("\xC2", 0x9F));
  EXPECT_TRUE(continues_utf8("\xC2", 0xA0));
  EXPECT_TRUE(continues_utf8("\xE2\x82", 0x80));
  EXPECT_TRUE(continues_utf8("\xE2", 0x82));
  EXPECT_FALSE(continues_utf8("\xE2", 0x41));
  EXPECT_FALSE(continues_utf8("\xE2", 0xC2));

  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(glyph_width("\xC3\xA9"), 1);      // e acute
  EXPECT_EQ(glyph_width("\xE2\x82\xAC"), 1);  // the euro sign
  EXPECT_EQ(glyph_width("\xE4\xB8\x80"), 2);  // a CJK ideograph
  EXPECT_EQ(glyph_width("\xE2\x82"), 1);      // not whole: one column
  std::setlocale(LC_CTYPE, "C");
}

// A name in a message: controls and bytes of no valid character are shown
// as text, valid UTF-8 is kept; the expected texts are written out by hand.
TEST(Render, NamesShownSafely) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\x1b]0;owned\x07"
       "b",
       "a^[]0;owned^Gb"},  // C0: caret notation
      {"tab\there", "tab^Ihere"},
      {"del\x7f", "del^?"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},  // C1 in UTF-8
      {"csi\x9b"
       "2J",
       "csi\\x9b2J"},  // C1 as a single byte
      {"latin1 caf\xe9", "latin1 caf\\xe9"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
      {"overlong\xe0\x80\xaf", "overlong\\xe0\\x80\\xaf"},
      {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
      {"cut\xe2\x82", "cut\\xe2\\x82"},
      {"beyond\xf4\x90\x80\x80", "beyond\\xf4\\x90\\x80\\x80"},
      // Direction controls, which reorder what is read: U+202A, U+202E, U+2066, U+2069.
      {"lre\xe2\x80\xaa"
       "x",
       "lre\\xe2\\x80\\xaax"},
      {"txt.\xe2\x80\xae"
       "exe",
       "txt.\\xe2\\x80\\xaeexe"},
      {"lri\xe2\x81\xa6"
       "x",
       "lri\\xe2\\x81\\xa6x"},
      {"pdi\xe2\x81\xa9", "pdi\\xe2\\x81\\xa9"},
      // Their neighbours U+202F (a narrow no-break space) and U+2070 (a superscript zero) stay.
      {"\xe2\x80\xaf\xe2\x81\xb0", "\xe2\x80\xaf\xe2\x81\xb0"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_safely(c.name), c.shown) << c.shown;
}
