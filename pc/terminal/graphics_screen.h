// Draws the emulated monitor's graphics picture in the terminal's (alternate)
// screen, centred and fitted with the 4:3 shape: as half blocks, where only
// the cells that changed are sent, or as one sixel or kitty image, sent again
// whenever the fitted picture changes. The bottom row stays free of the
// picture (for messages, and so that an image cannot scroll the screen). The
// picture never grows beyond the caps below, whatever size the terminal claims,
// and a sixel image never beyond the largest the terminal says it takes.
#pragma once

#include <optional>
#include <string>

#include "pc/terminal/colour_256.h"
#include "pc/terminal/graphics_choice.h"
#include "pc/terminal/half_blocks.h"
#include "pc/terminal/scaler.h"
#include "pc/indexed_frame.h"
#include "pc/terminal/terminal_io.h"

// The largest pictures drawn. Real terminals stay below them: 1024 columns
// are beyond an 8K screen at a 7-pixel font, and 3840 x 2880 pixels beyond
// the 4:3 picture a 4K screen can show (2880 x 2160). A terminal that claims
// more gets a picture of the cap's size, centred, so memory and output stay
// within a few tens of megabytes and keys are answered at once.
inline constexpr int largest_half_block_columns = 1024;
inline constexpr int largest_half_block_rows = 384;  // 768 half pixels: 4:3 with 1024 columns
inline constexpr int largest_image_width = 3840;
inline constexpr int largest_image_height = 2880;

// Where the picture stands on the screen: its top left cell (0-based), its size
// in pixels, the pixels of it a cell holds (half blocks: 1 x 2), and the size of
// the frame it shows.
struct PicturePlacement {
  int column = 0, row = 0;
  int width = 0, height = 0;
  int cell_width = 1, cell_height = 2;
  int frame_width = 0, frame_height = 0;
};

struct FramePosition {
  int x = 0, y = 0;
  friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

// The frame's pixel that the picture shows under the centre of the cell at
// 0-based (column, row); nullopt for a cell outside the picture.
std::optional<FramePosition> frame_position_of_cell(const PicturePlacement& placement, int column, int row);

class GraphicsScreen {
 public:
  // `fallback_cell_*`: the cell size in pixels when the terminal does not tell it;
  // `largest_sixel`: the largest sixel image the terminal takes (0 x 0: not told).
  GraphicsScreen(GraphicsChoice choice, int fallback_cell_width, int fallback_cell_height,
                 PictureSize largest_sixel = {});

  // The terminal's size changed (or is first known); the next draw sends all.
  void set_size(const TerminalSize& size);
  const TerminalSize& size() const { return size_; }
  // Forgets what was drawn: the next draw sends all.
  void forget();

  // Appends to `out` what brings the screen from the last drawn picture to `frame`.
  void draw(const IndexedFrame& frame, std::string& out);

  GraphicsKind kind() const { return choice_.kind; }
  // Where the last drawn picture stands; nullopt before one was drawn.
  const std::optional<PicturePlacement>& placement() const { return placement_; }

 private:
  void draw_half_blocks(const IndexedFrame& frame, std::string& out);
  void draw_image(const IndexedFrame& frame, std::string& out);
  // The rows the picture may take: all but the bottom one (half blocks: all of a one-row terminal).
  int picture_rows() const { return size_.rows - 1; }

  GraphicsChoice choice_;
  TerminalSize size_;
  int fallback_cell_width_;
  int fallback_cell_height_;
  PictureSize largest_sixel_;
  HalfBlockRenderer half_blocks_;
  std::array<Rgb, 256> indexed_palette_{};  // the palette `indexed_` was chosen for
  Colours256 indexed_{indexed_palette_};
  IndexedFrame last_image_;
  bool image_shown_ = false;
  std::optional<PicturePlacement> placement_;
};
