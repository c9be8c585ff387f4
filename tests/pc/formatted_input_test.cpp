/*
 * Feeds typed text to a HeadlessSession and checks what console_read_int16, console_read_real and
 * console_read_word take from it and leave behind. The two tables cover a single read: its result,
 * the value and the text left in formatted_input.unread(). The separate tests cover what lasts
 * between reads: the rest of a line serves the next read, a failed number drops it, and read_key
 * passes it by. The last tests check the echo of line editing and the exit when input runs out
 * before Enter.
 */
#include "pc/formatted_input.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "pc/headless/headless_session.h"
#include "pc/platform.h"

namespace {

// Put into the target before a read; the rows that fail to convert expect it back, which shows
// that the read did not write.
constexpr int16_t unchanged16 = -7;
constexpr float unchanged_real = 0.25f;

struct IntCase {
  const char* what;
  std::string typed;
  bool converted;
  int16_t value;
  std::string unread;  // what the next read starts from
};

class ReadInt16 : public testing::TestWithParam<IntCase> {};

TEST_P(ReadInt16, ConvertsOneValueAndKeepsTheRestOfItsLine) {
  const IntCase& c = GetParam();
  // The extra line must stay unread: a read that asked for one line too many would show 99 in its
  // value or in unread().
  HeadlessSession session(c.typed + "99\n");
  int16_t value = unchanged16;
  EXPECT_EQ(console_read_int16(value), c.converted) << c.what;
  EXPECT_EQ(value, c.value) << c.what;
  EXPECT_EQ(session.pc().formatted_input.unread(), c.unread) << c.what;
}

// What is unread starts right after the last character used and includes the Enter: "  12abc 5"
// gives 12 and leaves "abc 5\n". A number out of range still counts as converted and is clamped,
// 40000 to 32767. A failed row leaves nothing, as its whole line is dropped. The extended-key row
// needs the explicit length 5 because of its zero byte, and "\x7f" is split from "2" so that the
// digit does not join the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadInt16,
    testing::Values(IntCase{"digits then text", "  12abc 5\n", true, 12, "abc 5\n"},
                    IntCase{"blank lines skipped", "\n\n \t\n 7\n", true, 7, "\n"},
                    IntCase{"signs", "-42\n", true, -42, "\n"}, IntCase{"plus sign", "+5 6\n", true, 5, " 6\n"},
                    IntCase{"not a number: its line is discarded", "abc 5\n", false, unchanged16, ""},
                    IntCase{"sign alone", "- 3\n", false, unchanged16, ""},
                    IntCase{"above 16 bits", "40000\n", true, 32767, "\n"},
                    IntCase{"far below", "-99999999999999999999\n", true, -32768, "\n"},
                    IntCase{"limits", "-32768\n", true, -32768, "\n"},
                    IntCase{"leading zeros", "000000000000000000000012\n", true, 12, "\n"},
                    IntCase{"a point ends the number", "3.7\n", true, 3, ".7\n"},
                    IntCase{"backspace edits", "12\b3\n", true, 13, "\n"},
                    IntCase{"backspace on empty line", "\b\b4\n", true, 4, "\n"},
                    IntCase{"extended keys ignored", std::string("1\0H2\n", 5), true, 12, "\n"},
                    IntCase{"control keys ignored", "1\x01\x7f" "2\n", true, 12, "\n"},
                    IntCase{"CR LF is one Enter", "8\r\n", true, 8, "\n"}));

struct RealCase {
  const char* what;
  const char* typed;
  bool converted;
  float value;
  const char* unread;
};

class ReadReal : public testing::TestWithParam<RealCase> {};

TEST_P(ReadReal, Converts) {
  const RealCase& c = GetParam();
  // The spare 2 must not be reached: a reader that looked past Enter for exponent digits would
  // turn "7e+" into 700.
  HeadlessSession session(std::string(c.typed) + "2\n");
  float value = unchanged_real;
  EXPECT_EQ(console_read_real(value), c.converted) << c.what;
  // Compared exactly, so "0.1" passes only if it gives the same float as the literal 0.1f.
  EXPECT_EQ(value, c.value) << c.what;
  EXPECT_EQ(session.pc().formatted_input.unread(), c.unread) << c.what;
}

// The read takes the longest start that forms a number: "7e+" lacks exponent digits, so 7 is read
// and "e+" stays, and "0x10" gives 0 and leaves "x10". 1e39 is above FLT_MAX, about 3.4e38, and is
// clamped with its sign kept. The words inf and nan are refused, though strtof would accept them.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadReal,
    testing::Values(RealCase{"fraction", "-0.5\n", true, -0.5f, "\n"},
                    RealCase{"point only", "3.\n", true, 3.0f, "\n"},
                    RealCase{"leading point", ".25x\n", true, 0.25f, "x\n"},
                    RealCase{"exponent", "1.5e2 7\n", true, 150.0f, " 7\n"},
                    RealCase{"incomplete exponent", "7e+\n", true, 7.0f, "e+\n"},
                    RealCase{"correctly rounded", "0.1\n", true, 0.1f, "\n"},
                    RealCase{"beyond float", "1e39\n", true, FLT_MAX, "\n"},
                    RealCase{"beyond float, negative", "-1e39\n", true, -FLT_MAX, "\n"},
                    RealCase{"inf", "inf\n", false, unchanged_real, ""},
                    RealCase{"nan", "nan\n", false, unchanged_real, ""},
                    RealCase{"hex", "0x10\n", true, 0.0f, "x10\n"},
                    RealCase{"point alone", ".\n", false, unchanged_real, ""}));

// Answers are read one value at a time from the typed text, as scanf reads a
// line-buffered console.
TEST(FormattedInput, SeveralAnswersOnOneLineAreReadInTurnWithoutTypingAgain) {
  HeadlessSession session("1 2.5\tpal.txt -4  \n");
  int16_t first = 0, last = 0;
  float second = 0;
  std::string word;
  EXPECT_TRUE(console_read_int16(first));
  EXPECT_TRUE(console_read_real(second));
  EXPECT_TRUE(console_read_word(word));
  EXPECT_TRUE(console_read_int16(last));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2.5f);
  EXPECT_EQ(word, "pal.txt");
  EXPECT_EQ(last, -4);
  EXPECT_EQ(session.transcript(), "1 2.5\tpal.txt -4  \n") << "the line is echoed once, as typed";
}

TEST(FormattedInput, TextAfterANumberFailsTheNextReadAndItsLineIsDiscarded) {
  HeadlessSession session("12abc 5\n7\n");
  int16_t value = 0;
  EXPECT_TRUE(console_read_int16(value));
  EXPECT_EQ(value, 12);
  // This read starts at "abc 5\n", fails without touching value and drops the line, so the next
  // one has to take the line with the 7.
  EXPECT_FALSE(console_read_int16(value)) << "abc is no number";
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(console_read_int16(value)) << "the 5 went with its line";
  EXPECT_EQ(value, 7);
}

TEST(FormattedInput, ABlankRestOfALineMakesTheNextReadWaitForANewLine) {
  HeadlessSession session("5   \n");
  // Running out of input ends the program, so the reads go through session.run, which returns the
  // status and leaves the message in last_error().
  auto entry = [](int, char**) {
    int16_t value = 0;
    console_read_int16(value);
    console_read_int16(value);  // only blanks are left: waits for a line that never comes
  };
  EXPECT_EQ(session.run(entry), 2);
  EXPECT_EQ(session.last_error(), "cplane: input ended while waiting for a key");
}

// A key read (the menus' read_key) takes the next key typed; text already typed
// into a line stays for formatted input, as DOS's getch never sees it.
TEST(FormattedInput, KeyReadsDoNotSeeTextTypedIntoALine) {
  // The length keeps the zero byte in the string. After the line "5 6" comes one extended key,
  // which read_key gives in two calls: 0, then 72, the letter H.
  HeadlessSession session(std::string("5 6\n\0H", 6));
  int16_t value = 0;
  EXPECT_TRUE(console_read_int16(value));
  EXPECT_EQ(read_key(), 0);
  EXPECT_EQ(read_key(), 72);
  EXPECT_TRUE(console_read_int16(value));
  EXPECT_EQ(value, 6);
}

TEST(ReadWord, TakesOneWordAndLeavesTheRest) {
  HeadlessSession session("\n  pal.txt rest\nnext\n");
  // A nonempty start shows that the word is replaced, not appended to.
  std::string word = "old";
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "pal.txt");
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "rest");
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "next");
}

TEST(ReadWord, LineIsLimitedTo4095Characters) {
  HeadlessSession session(std::string(5000, 'w') + "\nz\n");
  std::string word;
  EXPECT_TRUE(console_read_word(word));
  // Of the 5000 characters typed, those past the limit are dropped; they do not come back as a
  // second word, so the next read gives z.
  EXPECT_EQ(word.size(), max_line_length);
  EXPECT_TRUE(console_read_word(word));
  EXPECT_EQ(word, "z");
}

TEST(TypedLine, IsEchoedAndBackspaceErasesTheEcho) {
  HeadlessSession session("ab\bc\n");
  console_printf("Range ");
  int16_t ignored = 0;
  // This read fails, as "ac" is no number; only what it echoes matters here.
  console_read_int16(ignored);
  const Console& console = session.pc().console;
  EXPECT_EQ(console.row_text(0).substr(0, 9), "Range ac ");
  EXPECT_EQ(console.cursor_row(), 1);
  // The transcript keeps the output as sent: erasing b is a backspace, a blank over the letter and
  // a backspace onto the freed cell.
  EXPECT_EQ(session.transcript(), "Range ab\b \bc\n");
}

TEST(TypedLine, InputEndingWhileTypingEndsTheProgram) {
  // No Enter follows the 12, so it never becomes a line and the read does not return.
  HeadlessSession session("12");
  auto entry = [](int, char**) {
    int16_t value = 0;
    console_read_int16(value);
  };
  EXPECT_EQ(session.run(entry), 2);
  EXPECT_EQ(session.last_error(), "cplane: input ended while waiting for a key");
}

}  // namespace
