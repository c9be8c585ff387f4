#include "pc/formatted_input.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "pc/platform.h"
#include "pc/none/headless_session.h"

namespace {

constexpr int16_t unchanged16 = -7;
constexpr float unchanged_real = 0.25f;

struct IntCase {
  const char* what;
  std::string typed;
  bool converted;
  int16_t value;
};

class ReadInt16 : public testing::TestWithParam<IntCase> {};

// Each case types its answer, then "99\n": the second read shows that the rest
// of the first answer's line was discarded.
TEST_P(ReadInt16, ConvertsOneAnswerAndDiscardsTheLine) {
  const IntCase& c = GetParam();
  HeadlessSession session(c.typed + "99\n");
  int16_t value = unchanged16;
  EXPECT_EQ(console_read_int16(value), c.converted) << c.what;
  EXPECT_EQ(value, c.value) << c.what;
  int16_t next = 0;
  EXPECT_TRUE(console_read_int16(next)) << c.what;
  EXPECT_EQ(next, 99) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadInt16,
    testing::Values(IntCase{"digits then junk", "  12abc 5\n", true, 12},
                    IntCase{"blank lines skipped", "\n\n \t\n 7\n", true, 7},
                    IntCase{"signs", "-42\n", true, -42}, IntCase{"plus sign", "+5\n", true, 5},
                    IntCase{"not a number", "abc\n", false, unchanged16},
                    IntCase{"sign alone", "- 3\n", false, unchanged16},
                    IntCase{"above 16 bits", "40000\n", true, 32767},
                    IntCase{"far below", "-99999999999999999999\n", true, -32768},
                    IntCase{"limits", "-32768\n", true, -32768},
                    IntCase{"leading zeros", "000000000000000000000012\n", true, 12},
                    IntCase{"backspace edits", "12\b3\n", true, 13},
                    IntCase{"backspace on empty line", "\b\b4\n", true, 4},
                    IntCase{"extended keys ignored", std::string("1\0H2\n", 5), true, 12},
                    IntCase{"control keys ignored", "1\x01\x7f" "2\n", true, 12},
                    IntCase{"CR LF is one Enter", "8\r\n", true, 8}));

struct RealCase {
  const char* what;
  const char* typed;
  bool converted;
  float value;
};

class ReadReal : public testing::TestWithParam<RealCase> {};

TEST_P(ReadReal, Converts) {
  const RealCase& c = GetParam();
  HeadlessSession session(std::string(c.typed) + "2\n");
  float value = unchanged_real;
  EXPECT_EQ(console_read_real(value), c.converted) << c.what;
  EXPECT_EQ(value, c.value) << c.what;
  float next = 0;
  EXPECT_TRUE(console_read_real(next));
  EXPECT_EQ(next, 2.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadReal,
    testing::Values(RealCase{"fraction", "-0.5\n", true, -0.5f}, RealCase{"point only", "3.\n", true, 3.0f},
                    RealCase{"leading point", ".25x\n", true, 0.25f},
                    RealCase{"exponent", "1.5e2\n", true, 150.0f},
                    RealCase{"incomplete exponent", "7e+\n", true, 7.0f},
                    RealCase{"correctly rounded", "0.1\n", true, 0.1f},
                    RealCase{"beyond float", "1e39\n", true, FLT_MAX},
                    RealCase{"beyond float, negative", "-1e39\n", true, -FLT_MAX},
                    RealCase{"inf", "inf\n", false, unchanged_real},
                    RealCase{"nan", "nan\n", false, unchanged_real},
                    RealCase{"hex", "0x10\n", true, 0.0f},
                    RealCase{"point alone", ".\n", false, unchanged_real}));

TEST(ReadWord, TakesTheFirstWord) {
  HeadlessSession session("\n  pal.txt rest\nnext\n");
  std::string word = "old";
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "pal.txt");
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "next");
}

TEST(ReadWord, LineIsLimitedTo4095Characters) {
  HeadlessSession session(std::string(5000, 'w') + "\nz\n");
  std::string word;
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word.size(), max_line_length);
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "z");
}

TEST(TypedLine, IsEchoedAndBackspaceErasesTheEcho) {
  HeadlessSession session("ab\bc\n");
  console_printf("Range ");
  int16_t ignored = 0;
  console_read_int16(ignored);
  const Console& console = session.pc().console;
  EXPECT_EQ(console.row_text(0).substr(0, 9), "Range ac ");
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(session.transcript(), "Range ab\b \bc\n");
}

TEST(TypedLine, InputEndingWhileTypingEndsTheProgram) {
  HeadlessSession session("12");
  auto entry = [](int, char**) {
    int16_t value = 0;
    console_read_int16(value);
  };
  EXPECT_EQ(session.run(entry), 2);
  EXPECT_EQ(session.last_error(), "cplane: input ended while waiting for a key");
}

}  // namespace
