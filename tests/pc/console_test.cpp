/*
 * Checks the emulated text screen: where the cursor goes, what the rows hold, and what the
 * attached Presentation is told. The fixture joins a Console to a recording presentation, so a
 * test writes text and then reads back rows, cursor and recorded calls.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include "pc/presentation.h"

namespace {

class RecordingPresentation : public Presentation {
 public:
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
  void text_written(std::string_view text) override { written += text; }
  void screen_cleared() override { ++clears; }
  std::string written;
  int clears = 0;
};

// The presentation is declared before the console, which is constructed from it; members are
// initialised in declaration order.
struct Fixture : testing::Test {
  RecordingPresentation presentation;
  Console console{presentation};
  // Trims trailing blanks so that expectations stay short. On a blank row find_last_not_of returns
  // npos, npos + 1 wraps to 0, and the result is the empty string.
  std::string row(int r) const {
    std::string_view text = console.row_text(r);
    return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
  }
};

struct CursorCase {
  const char* text;
  int row, col;
  const char* first_row;
};

class ConsoleCursor : public Fixture, public testing::WithParamInterface<CursorCase> {};

TEST_P(ConsoleCursor, MovesAsDosDoes) {
  console.write(GetParam().text);
  EXPECT_EQ(console.cursor_row(), GetParam().row) << GetParam().text;
  EXPECT_EQ(console.cursor_col(), GetParam().col) << GetParam().text;
  EXPECT_EQ(row(0), GetParam().first_row) << GetParam().text;
}

// Back space moves without erasing: after "ab\b\b" the X replaces a, three more back spaces stop
// at column 0, and Y replaces X, which leaves "Yb". In the last case two tabs reach column 16 and
// five characters end at 21.
INSTANTIATE_TEST_SUITE_P(Texts, ConsoleCursor,
                         testing::Values(CursorCase{"ab", 0, 2, "ab"},            // plain text
                                         CursorCase{"\tx", 0, 9, "        x"},     // tab from column 0
                                         CursorCase{"abc\tx", 0, 9, "abc     x"},  // tab to the next stop
                                         CursorCase{"abcdefgh\t", 0, 16, "abcdefgh"},
                                         CursorCase{"ab\ncd", 1, 2, "ab"},       // new line at column 0
                                         CursorCase{"abc\rX", 0, 1, "Xbc"},      // carriage return
                                         CursorCase{"ab\b\bX\b\b\bY", 0, 1, "Yb"},  // back space stops at 0
                                         CursorCase{"\n\n\t\tZr = ", 2, 21, ""}));

// 85 characters fill 80 columns and leave 5 on row 1. Another 70 reach column 75, where the next
// tab stop is 80, the start of the following row.
TEST_F(Fixture, LongLineWrapsAndTabAtTheEndWraps) {
  console.write(std::string(85, 'a'));
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_col(), 5);
  console.write(std::string(70, 'b') + "\t");
  EXPECT_EQ(console.cursor_row(), 2);
  EXPECT_EQ(console.cursor_col(), 0);
}

TEST_F(Fixture, ScrollsAtTheBottom) {
  for (int i = 0; i < 30; ++i) console.write("line " + std::to_string(i) + "\n");
  EXPECT_EQ(row(0), "line 6");
  EXPECT_EQ(row(23), "line 29");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(console.cursor_row(), 24);
  EXPECT_EQ(console.cursor_col(), 0);
}

TEST_F(Fixture, ClearBlanksHomesAndTellsThePresentation) {
  console.write("abc\ndef");
  console.clear();
  EXPECT_EQ(row(0), "");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(console.cursor_row(), 0);
  EXPECT_EQ(console.cursor_col(), 0);
  EXPECT_EQ(presentation.clears, 1);
  EXPECT_EQ(presentation.written, "abc\ndef");
  // Unlike clear(), blank() does not notify the presentation, so the count stays at 1.
  console.blank();
  EXPECT_EQ(presentation.clears, 1);
}

}  // namespace
