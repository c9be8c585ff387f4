/*
 * Checks the text that shown_in_message makes of untrusted bytes: printable ASCII and valid UTF-8
 * pass, while a backslash is doubled and other bytes become \xNN one by one. A second table and a
 * last test cover the length limit and the dots that mark a cut.
 */
#include "pc/user_message.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct ShownCase {
  const char* what;
  std::string_view text;
  std::string_view shown;
};

// The control row gives its length, 8, because the text holds a NUL that would otherwise end it.
// Literals such as "\x9B" "2J" are split because a hex escape takes in every hex digit that
// follows, here the 2.
const ShownCase shown_cases[] = {
    {"printable ASCII", "palette.txt", "palette.txt"},
    {"a backslash", "a\\b", "a\\\\b"},
    {"the C0 controls", std::string_view("\x1B[2J\n\t\0\x1F", 8), "\\x1B[2J\\x0A\\x09\\x00\\x1F"},
    {"space is printable", " ", " "},
    {"DEL", "\x7F", "\\x7F"},
    {"two, three and four bytes of UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"the raw C1 bytes CSI and ST", "a\x9B" "2J\x9C", "a\\x9B2J\\x9C"},
    {"the lowest and highest raw C1 bytes", "\x80\x9F", "\\x80\\x9F"},
    {"U+0080 in UTF-8", "\xC2\x80", "\\xC2\\x80"},
    {"CSI in UTF-8", "\xC2\x9B" "2J", "\\xC2\\x9B2J"},
    {"ST in UTF-8", "\xC2\x9C", "\\xC2\\x9C"},
    {"U+009F in UTF-8", "\xC2\x9F", "\\xC2\\x9F"},
    {"U+00A0, the first character after the C1 controls", "\xC2\xA0", "\xC2\xA0"},
    {"a Latin-1 byte", "caf\xE9.txt", "caf\\xE9.txt"},
    {"a lone continuation byte", "\xA9" "x", "\\xA9x"},
    {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
    {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"truncated at the end", "x\xE2\x82", "x\\xE2\\x82"},
    {"interrupted by ASCII", "\xE2\x82" "A", "\\xE2\\x82A"},
    {"an invalid lead byte", "\xFF\xFE", "\\xFF\\xFE"},
};

TEST(ShownInMessage, EscapesControlsAndWhatIsNotUtf8ByteForByte) {
  for (const ShownCase& c : shown_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_in_message(c.text), c.shown);
  }
}

struct LimitCase {
  const char* what;
  std::string text;
  size_t limit;
  std::string shown;
};

// The dots come on top of the limit. With limit 4, the two-byte character in "abc\xC3\xA9" would
// end at byte 5, so it is left out whole. F4 90 is no valid start of a character, so its bytes
// stand alone and F4 still fits as the fourth.
TEST(ShownInMessage, CutsLongTextAfterTheLimitWithoutSplittingACharacter) {
  const LimitCase cases[] = {
      {"exactly the limit", "abcd", 4, "abcd"},
      {"one byte over", "abcde", 4, "abcd..."},
      {"the limit counts bytes taken, not bytes shown", "\x1B\x1B\x1B\x1B\x1B", 4, "\\x1B\\x1B\\x1B\\x1B..."},
      {"a character ending at the limit", "ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"a character across the limit", "abc\xC3\xA9", 4, "abc..."},
      {"a spoiled sequence across the limit", "abc\xF4\x90\x80\x80", 4, "abc\\xF4..."},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_in_message(c.text, c.limit), c.shown);
  }
}

TEST(ShownInMessage, KeepsTheDefaultLimitAt256Bytes) {
  EXPECT_EQ(shown_in_message(std::string(256, 'y')), std::string(256, 'y'));
  EXPECT_EQ(shown_in_message(std::string(300, 'y')), std::string(256, 'y') + "...");
}

}  // namespace
