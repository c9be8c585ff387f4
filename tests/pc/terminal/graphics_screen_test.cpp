/*
 * Checks where a picture lands on the terminal and which frame pixel each cell stands for. The
 * placement tests hand fixed placements straight to frame_position_of_cell. The others give a
 * GraphicsScreen a terminal size, draw a frame of one colour into a string, and then look at
 * placement() and, for sixel, at the size written in the output itself, so that the two must
 * agree. The size is set before each first draw, and the placement is read only after it.
 */
#include "pc/terminal/graphics_screen.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

IndexedFrame frame_of(int width, int height) {
  IndexedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<size_t>(width) * height, 1);
  frame.palette[1] = {0, 0, 0xAA};
  return frame;
}

// Half blocks: cells (10..19, 3..7) show a 10 x 10 picture of a 640 x 480 frame.
const PicturePlacement half_blocks{10, 3, 10, 10, 1, 2, 640, 480};
// An image of 100 x 75 pixels at cell (2, 1), cells of 8 x 16 pixels.
const PicturePlacement image{2, 1, 100, 75, 8, 16, 720, 348};

// The centre of the cell is turned into a picture pixel, and the centre of that pixel is scaled to
// the frame. Half blocks, cell (19, 7): picture pixel (9, 2 * 4 + 1 = 9), so 9.5 * 640 / 10 = 608
// and 9.5 * 480 / 10 = 456. Image, cell (2, 1): pixel (4, 8), so 4.5 * 720 / 100 = 32.4, cut to
// 32, and 8.5 * 348 / 75 = 39.4, cut to 39.
TEST(PicturePlacement, CellsMapToTheFramePixelUnderTheirCentre) {
  const struct {
    const char* what;
    const PicturePlacement& placement;
    int column, row;
    std::optional<FramePosition> position;
  } cases[] = {
      {"top left cell: lower half pixel 1 of 10", half_blocks, 10, 3, FramePosition{32, 72}},
      {"bottom right cell", half_blocks, 19, 7, FramePosition{608, 456}},
      {"left of the picture", half_blocks, 9, 3, std::nullopt},
      {"right of the picture", half_blocks, 20, 3, std::nullopt},
      {"above the picture", half_blocks, 10, 2, std::nullopt},
      {"below the picture", half_blocks, 10, 8, std::nullopt},
      {"image: top left cell, pixel (4, 8)", image, 2, 1, FramePosition{32, 39}},
      // Cell 12 holds pixels 96..103 of a 100-pixel width: its centre 100 is
      // past the picture, so its last pixel counts; row 4 holds 64..74, centre 72.
      {"image: the last, partly covered cell", image, 14, 5, FramePosition{716, 336}},
      {"image: past the last cell", image, 15, 5, std::nullopt},
      {"image: below", image, 14, 6, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_position_of_cell(c.placement, c.column, c.row), c.position) << c.what;
}

TEST(PicturePlacement, NoPictureMapsNothing) {
  EXPECT_EQ(frame_position_of_cell(PicturePlacement{}, 0, 0), std::nullopt);
}

// The size of the image in a sixel's raster attributes ("1;1;W;H).
std::pair<int, int> sixel_size(const std::string& out) {
  std::smatch m;
  // Output without raster attributes gives {0, 0}, which makes the caller's comparison fail
  // instead of letting std::stoi throw on an empty match.
  if (!std::regex_search(out, m, std::regex("\"1;1;([0-9]+);([0-9]+)"))) return {0, 0};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

TEST(GraphicsScreen, HugeTerminalsGetAPictureNoLargerThanTheCaps) {
  const TerminalSize huge{65535, 65535, 0, 0};
  GraphicsScreen cells({GraphicsKind::half_blocks, ColourDepth::true_colour}, 8, 16);
  cells.set_size(huge);
  std::string out;
  cells.draw(frame_of(640, 480), out);
  ASSERT_TRUE(cells.placement());
  EXPECT_EQ(cells.placement()->width, largest_half_block_columns);
  // The height of a half-block picture counts half cells, so the cap on rows is doubled here.
  EXPECT_EQ(cells.placement()->height, 2 * largest_half_block_rows);
  // The picture is centred: half of the columns left over, rounded down, stand to its left.
  EXPECT_EQ(cells.placement()->column, (65535 - largest_half_block_columns) / 2);
  EXPECT_LT(out.size(), 8u << 20);

  for (const TerminalSize size : {huge, TerminalSize{65535, 65535, 512, 512}, TerminalSize{4000, 4000, 0, 0}}) {
    GraphicsScreen sixel({GraphicsKind::sixel, ColourDepth::true_colour}, 8, 16);
    sixel.set_size(size);
    // sixel_size reads the first match, so the output of the draw before must be gone or it would
    // be measured again.
    out.clear();
    sixel.draw(frame_of(720, 348), out);
    EXPECT_EQ(sixel_size(out), (std::pair{largest_image_width, largest_image_height}));
  }
}

// The room of 180 x 69 cells of 6 x 13 pixels is 1080 x 897: a 4:3 picture of
// 1080 x 810 unless the largest sixel the terminal takes is smaller.
TEST(GraphicsScreen, ASixelImageStaysWithinTheLargestTheTerminalTakes) {
  // The tighter of the two limits decides and the other side follows from 4:3: a height of 600
  // gives a width of 800, and a width of 1079 gives 809.25, cut to 809. A limit with a zero on
  // either side counts as none.
  const struct {
    const char* what;
    GraphicsKind kind;
    PictureSize largest;
    std::pair<int, int> size;
  } cases[] = {
      {"xterm's default 1000 x 1000", GraphicsKind::sixel, {1000, 1000}, {1000, 750}},
      {"a limit in height", GraphicsKind::sixel, {2000, 600}, {800, 600}},
      {"a limit beyond the room", GraphicsKind::sixel, {10000, 10000}, {1080, 810}},
      {"exactly the room", GraphicsKind::sixel, {1080, 810}, {1080, 810}},
      {"one pixel less wide", GraphicsKind::sixel, {1079, 810}, {1079, 809}},
      {"not told", GraphicsKind::sixel, {0, 0}, {1080, 810}},
      {"told only one way", GraphicsKind::sixel, {500, 0}, {1080, 810}},
      {"kitty images have no such limit", GraphicsKind::kitty, {1000, 1000}, {1080, 810}},
  };
  for (const auto& c : cases) {
    GraphicsScreen screen({c.kind, ColourDepth::true_colour}, 8, 16, c.largest);
    screen.set_size({180, 70, 6, 13});
    std::string out;
    screen.draw(frame_of(640, 480), out);
    ASSERT_TRUE(screen.placement()) << c.what;
    EXPECT_EQ((std::pair{screen.placement()->width, screen.placement()->height}), c.size) << c.what;
    // Only sixel output has raster attributes to read; for kitty sixel_size would give {0, 0}.
    if (c.kind == GraphicsKind::sixel) {
      EXPECT_EQ(sixel_size(out), c.size) << c.what;
    }
  }
}

TEST(GraphicsScreen, TheBottomRowStaysFree) {
  for (GraphicsKind kind : {GraphicsKind::half_blocks, GraphicsKind::sixel}) {
    GraphicsScreen screen({kind, ColourDepth::true_colour}, 8, 16);
    screen.set_size({80, 24, 10, 20});
    std::string out;
    screen.draw(frame_of(640, 480), out);
    ASSERT_TRUE(screen.placement());
    const PicturePlacement& p = *screen.placement();
    // Rounded up, because a partly covered row is occupied too. For sixel 23 free rows of 20
    // pixels give a height of 460, and (460 + 19) / 20 = 23; for half blocks a height of 46 gives
    // (46 + 1) / 2 = 23.
    const int rows = (p.height + p.cell_height - 1) / p.cell_height;
    EXPECT_EQ(p.row + rows, 23) << "the picture fills the rows above the last";
  }
}

}  // namespace
