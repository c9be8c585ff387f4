// Draws a CellPicture with upper half blocks: the upper pixel is the
// foreground colour, the lower the background. Only cells that differ from
// the picture drawn before are sent again.
#pragma once

#include <string>

#include "pc/terminal/colour_256.h"
#include "pc/terminal/scaler.h"

enum class ColourDepth { true_colour, indexed_256 };

class HalfBlockRenderer {
 public:
  // Appends to `out` what draws `picture` with its top left cell at the
  // 0-based screen position (`column`, `row`). The terminal's colours are
  // reset at the end. In 256 colours each colour is sent as `indexed` chooses.
  void draw(const CellPicture& picture, int column, int row, ColourDepth depth, std::string& out,
            const Colours256& indexed = {});

  // Forgets what was drawn: the next draw sends every cell.
  void forget() { drawn_ = {}; }

 private:
  bool same_as_drawn(const CellPicture& picture, int row, int x) const;

  CellPicture drawn_;
  int column_ = -1;
  int row_ = -1;
};
