/*
 * Keeps a grid of characters and a cursor: text goes in byte by byte, control characters move the
 * cursor, and wrapping and scrolling share one line step. The presentation is told after the cells
 * have changed.
 */
#include "pc/console.h"

#include <algorithm>

#include "pc/presentation.h"

namespace {
constexpr int tab_width = 8;
}

Console::Console(Presentation& presentation) : presentation_(presentation) { blank(); }

void Console::write(std::string_view text) {
  if (text.empty()) return;
  for (char c : text) put(c);
  ++changes_;
  presentation_.text_written(text);
}

void Console::clear() {
  blank();
  presentation_.screen_cleared();
}

void Console::blank() {
  for (auto& row : cells_) row.fill(' ');
  row_ = col_ = 0;
  ++changes_;
}

void Console::put(char c) {
  switch (c) {
    case '\n': new_line(); return;
    case '\r': col_ = 0; return;
    case '\b': col_ = std::max(col_ - 1, 0); return;
    case '\a': return;
    case '\t':
      // From column 78 this writes two blanks, wraps to column 0 and stops there.
      do {
        put(' ');
      } while (col_ % tab_width != 0);
      return;
    default: break;
  }
  cells_[row_][col_] = c;
  if (++col_ == cols) new_line();
}

void Console::new_line() {
  col_ = 0;
  if (row_ + 1 < rows) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(' ');
}
