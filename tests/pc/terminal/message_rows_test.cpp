/*
 * Checks how one message line is broken into rows that leave the terminal's last column free. A
 * single table runs message_rows over widths, row limits and odd input, and compares the complete
 * list of rows.
 */
#include "pc/terminal/message_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* what;
  std::string line;
  int columns;
  int most_rows;
  std::vector<std::string> rows;
};

// In 20 columns a row holds 19 characters: "cannot read: No" takes 15, and " such" would make it
// 20, so the break falls before "such". One column still gets one character a row rather than
// none. Of an escape sequence only the control byte goes; its printable rest stays.
TEST(MessageRows, WholeInRowsShorterThanTheTerminal) {
  const Case cases[] = {
      {"fits", "cplane: done", 80, 4, {"cplane: done"}},
      {"exactly one column short of the width", "abcd", 5, 4, {"abcd"}},
      {"the last column is left empty", "abcde", 5, 4, {"abcd", "e"}},
      {"broken after the last blank of the row", "cannot read: No such file or directory", 20, 4,
       {"cannot read: No", "such file or", "directory"}},
      {"a blank right at the break is left out", "abcd efgh", 5, 4, {"abcd", "efgh"}},
      {"a word longer than a row is cut", "/a/very/long/path/name ok", 10, 4, {"/a/very/l", "ong/path/", "name ok"}},
      {"blanks after a break are left out", "ab    cd", 4, 4, {"ab", "cd"}},
      {"control characters are not shown", "a\x1b[2Jb\n\x7f" "c", 80, 4, {"a[2Jbc"}},
      {"UTF-8 counts by character", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, 4, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
      {"at most most_rows, the beginning kept", "aa bb cc dd", 3, 2, {"aa", "bb"}},
      {"one column: a character a row", "abc", 1, 4, {"a", "b", "c"}},
      {"nothing", "", 80, 4, {}},
      {"no rows to show it on", "abc", 80, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(message_rows(c.line, c.columns, c.most_rows), c.rows) << c.what;
}

}  // namespace
