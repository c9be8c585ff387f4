/*
 * Writes a picture as cursor moves, colours and block characters, leaving out what the terminal
 * already shows. Each row is narrowed to the span from its first to its last changed cell, and a
 * pen that lasts for one draw leaves out colours already set. The picture and its place are kept
 * as the base of the next comparison, so output that does not reach the screen must be followed by
 * forget.
 */
#include "pc/terminal/half_blocks.h"

#include "pc/terminal/terminal_io.h"

namespace {

constexpr char upper_half_block[] = "\xE2\x96\x80";  // U+2580

void append_number(std::string& out, int value) { out += std::to_string(value); }

// Appends the SGR parameter that sets the foreground (38) or background (48).
void append_colour(std::string& out, int selector, Rgb colour, ColourDepth depth, const Colours256& indexed) {
  append_number(out, selector);
  if (depth == ColourDepth::true_colour) {
    out += ";2;";
    append_number(out, colour.r);
    out += ';';
    append_number(out, colour.g);
    out += ';';
    append_number(out, colour.b);
  } else {
    out += ";5;";
    append_number(out, indexed.index_of(colour));
  }
}

// The colours of one cell: the lower one absent in a last row of odd height,
// which then shows the terminal's default background.
struct CellColours {
  Rgb upper;
  bool has_lower;
  Rgb lower;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// Colours as the terminal has them while one draw is sent.
struct Pen {
  CellColours colours{};
  bool known = false;
};

void set_pen(Pen& pen, const CellColours& cell, ColourDepth depth, const Colours256& indexed, std::string& out) {
  const bool set_foreground = !pen.known || pen.colours.upper != cell.upper;
  // The lower colour matters only when the cell has one; two cells without it share the default
  // background.
  const bool set_background =
      !pen.known || pen.colours.has_lower != cell.has_lower || (cell.has_lower && pen.colours.lower != cell.lower);
  if (!set_foreground && !set_background) return;
  out += "\033[";
  if (set_foreground) append_colour(out, 38, cell.upper, depth, indexed);
  if (set_foreground && set_background) out += ';';
  if (set_background) {
    if (cell.has_lower) {
      append_colour(out, 48, cell.lower, depth, indexed);
    } else {
      out += "49";
    }
  }
  out += 'm';
  pen = {cell, true};
}

}  // namespace

bool HalfBlockRenderer::same_as_drawn(const CellPicture& picture, int row, int x) const {
  // Valid for both pictures only because draw compares cells when their shapes are equal.
  const size_t at = static_cast<size_t>(row) * picture.columns + x;
  if (picture.upper[at] != drawn_.upper[at]) return false;
  return !picture.has_lower(row) || picture.lower[at] == drawn_.lower[at];
}

void HalfBlockRenderer::draw(const CellPicture& picture, int column, int row, ColourDepth depth,
                             std::string& out, const Colours256& indexed) {
  // Old cells can stand only if shape and place are unchanged; otherwise every cell is sent.
  const bool all = picture.columns != drawn_.columns || picture.rows != drawn_.rows ||
                   picture.last_row_has_lower != drawn_.last_row_has_lower || column != column_ || row != row_;
  Pen pen;
  for (int r = 0; r < picture.rows; ++r) {
    // The span is half open: changes in columns 3 and 7 give first 3 and last 8, and the unchanged
    // cells between them are sent too.
    int first = 0, last = picture.columns;
    if (!all) {
      while (first < last && same_as_drawn(picture, r, first)) ++first;
      while (last > first && same_as_drawn(picture, r, last - 1)) --last;
      if (first == last) continue;
    }
    append_cursor_position(out, column + first, row + r);
    for (int x = first; x < last; ++x) {
      const size_t at = static_cast<size_t>(r) * picture.columns + x;
      const bool has_lower = picture.has_lower(r);
      set_pen(pen, {picture.upper[at], has_lower, has_lower ? picture.lower[at] : Rgb{0, 0, 0}}, depth, indexed, out);
      out += upper_half_block;
    }
  }
  // The pen is known only if a cell was sent, so a draw without changes appends nothing.
  if (pen.known) out += "\033[0m";
  drawn_ = picture;
  column_ = column;
  row_ = row;
}
