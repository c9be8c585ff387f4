// The 80 x 25 text screen with the DOS console's behaviour: tab stops every 8
// columns, "\n" starts a new line, "\r" goes to column 0, "\b" goes back one
// column (not past 0), a line longer than 80 columns wraps, and the screen
// scrolls at the bottom. Every write and clear is also told to the presentation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Presentation;

class Console {
 public:
  static constexpr int rows = 25;
  static constexpr int cols = 80;

  explicit Console(Presentation& presentation);

  void write(std::string_view text);
  // Blanks the screen, homes the cursor and tells the presentation.
  void clear();
  // Blanks the screen and homes the cursor without telling the presentation (a
  // video mode change on the adapter).
  void blank();

  char cell(int row, int col) const { return cells_[row][col]; }
  // The row's 80 characters.
  std::string_view row_text(int row) const { return {cells_[row].data(), cols}; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

  // Counts every change to the cells or the cursor.
  uint64_t changes() const { return changes_; }

 private:
  void put(char c);
  void new_line();

  Presentation& presentation_;
  std::array<std::array<char, cols>, rows> cells_;
  int row_ = 0;
  int col_ = 0;
  uint64_t changes_ = 0;
};
