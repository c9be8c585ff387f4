#include "pc/terminal/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct FitCase {
  int max_width, max_height;
  double unit_aspect;
  PictureSize expected;
};

TEST(FitFourByThree, FillsTheRoomWithTheMonitorsShape) {
  const FitCase cases[] = {
      {80, 48, 1.0, {64, 48}},     // 80 x 24 cells in half blocks: height limits
      {80, 200, 1.0, {80, 60}},    // a tall terminal: width limits
      {200, 120, 1.0, {160, 120}},  // 200 x 60 cells
      {80, 48, 2.0 * 9 / 18, {64, 48}},   // cells of 9 x 18 pixels: square half pixels
      {80, 48, 2.0 * 10 / 16, {51, 48}},  // wider cells: fewer columns for the same height
      {1280, 720, 1.0, {960, 720}},       // image pixels
      {19, 18, 1.0, {19, 14}},            // smaller than 20 x 10 cells: still a picture
      {1, 1, 1.0, {1, 1}},
      {0, 10, 1.0, {0, 0}},  // no room at all
      {10, 0, 1.0, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_four_by_three(c.max_width, c.max_height, c.unit_aspect), c.expected)
        << c.max_width << " x " << c.max_height << " aspect " << c.unit_aspect;
  }
}

// A frame whose index at (x, y) is 16 * y + x, the palette telling them apart.
IndexedFrame numbered_frame(int width, int height) {
  IndexedFrame frame;
  frame.width = width;
  frame.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.pixels.push_back(static_cast<uint8_t>(16 * y + x));
  for (int i = 0; i < 256; ++i) frame.palette[i] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
  return frame;
}

TEST(Resample, TakesThePixelUnderEachTargetCentre) {
  const IndexedFrame frame = numbered_frame(8, 6);
  const IndexedFrame half = resample(frame, {4, 3});
  ASSERT_EQ(half.width, 4);
  ASSERT_EQ(half.height, 3);
  // Target column i covers source columns 2i and 2i+1; its centre falls on 2i+1.
  const std::vector<uint8_t> expected = {0x11, 0x13, 0x15, 0x17, 0x31, 0x33, 0x35, 0x37, 0x51, 0x53, 0x55, 0x57};
  EXPECT_EQ(half.pixels, expected);
  EXPECT_EQ(half.palette, frame.palette);

  const IndexedFrame same = resample(frame, {8, 6});
  EXPECT_EQ(same.pixels, frame.pixels);

  const IndexedFrame doubled = resample(numbered_frame(2, 1), {4, 2});
  EXPECT_EQ(doubled.pixels, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 1, 1}));
}

TEST(Resample, ShrinksAWholeModeFrameWithoutReadingOutside) {
  IndexedFrame frame;
  frame.width = 720;
  frame.height = 348;
  frame.pixels.assign(720 * 348, 0);
  frame.pixels.back() = 1;  // the bottom right dot
  const IndexedFrame small = resample(frame, {7, 3});
  EXPECT_EQ(small.pixels.size(), 21u);
  const IndexedFrame large = resample(frame, {1440, 696});
  EXPECT_EQ(large.pixels.back(), 1);
  EXPECT_TRUE(resample(IndexedFrame{}, {4, 4}).empty());
  EXPECT_TRUE(resample(frame, {0, 4}).empty());
}

// A 64 x 48 picture of two colour bands with a cross-hair: one row and one
// column inverted (index XOR 15), as the selection draws it.
IndexedFrame banded_frame_with_cross(int cross_row, int cross_col) {
  IndexedFrame frame;
  frame.width = 64;
  frame.height = 48;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) frame.pixels.push_back(static_cast<uint8_t>(x < 20 ? 1 : 4));
  for (int x = 0; x < 64; ++x) frame.pixels[cross_row * 64 + x] ^= 15;
  for (int y = 0; y < 48; ++y) frame.pixels[y * 64 + cross_col] ^= 15;
  return frame;
}

TEST(Resample, KeepsTheCrossHairVisibleWhenShrinking) {
  for (const auto& [row, col] : {std::pair{24, 32}, {25, 33}, {0, 0}, {47, 63}, {5, 19}}) {
    const IndexedFrame frame = banded_frame_with_cross(row, col);
    const std::vector<bool> rows = frame_lines(frame, true), columns = frame_lines(frame, false);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 1);
    EXPECT_TRUE(rows[row]);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), true), 1);
    EXPECT_TRUE(columns[col]);
    const IndexedFrame small = resample(frame, {16, 12});  // each target pixel covers 4 x 4
    const int target_row = row / 4, target_col = col / 4;
    for (int x = 0; x < 16; ++x) {
      const int source_x = x == target_col ? col : 4 * x + 2;
      const uint8_t inverted = (source_x < 20 ? 1 : 4) ^ 15;
      EXPECT_EQ(small.index_at(x, target_row), x == target_col ? inverted ^ 15 : inverted)
          << "cross-hair row at " << row << ", column " << x;
    }
    for (int y = 0; y < 12; ++y) {
      if (y == target_row) continue;
      EXPECT_EQ(small.index_at(target_col, y), (col < 20 ? 1 : 4) ^ 15) << "cross-hair column at " << col;
      EXPECT_EQ(small.index_at((target_col + 8) % 16, y), ((4 * ((target_col + 8) % 16) + 2) < 20 ? 1 : 4))
          << "beside the cross-hair";
    }
  }
}

TEST(Resample, APictureWithoutLinesIsSampledAtTheCentres) {
  // Stripes two pixels wide differ from one neighbour only: no line.
  IndexedFrame frame;
  frame.width = 8;
  frame.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) frame.pixels.push_back(static_cast<uint8_t>((y / 2) % 2 * 2 + (x / 2) % 2));
  const std::vector<bool> rows = frame_lines(frame, true), columns = frame_lines(frame, false);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0);
  EXPECT_EQ(std::count(columns.begin(), columns.end(), true), 0);
  const IndexedFrame small = resample(frame, {2, 2});
  EXPECT_EQ(small.pixels, (std::vector<uint8_t>{frame.index_at(2, 2), frame.index_at(6, 2), frame.index_at(2, 6),
                                                frame.index_at(6, 6)}));
}

TEST(CellsFromFrame, PairsPixelsIntoUpperAndLowerHalves) {
  const IndexedFrame frame = numbered_frame(4, 4);
  const CellPicture cells = cells_from_frame(frame, {4, 4});
  ASSERT_EQ(cells.columns, 4);
  ASSERT_EQ(cells.rows, 2);
  EXPECT_TRUE(cells.last_row_has_lower);
  EXPECT_EQ(cells.upper[0], frame.palette[0x00]);
  EXPECT_EQ(cells.lower[0], frame.palette[0x10]);
  EXPECT_EQ(cells.upper[4 + 3], frame.palette[0x23]);
  EXPECT_EQ(cells.lower[4 + 3], frame.palette[0x33]);
}

TEST(CellsFromFrame, AnOddHeightLeavesTheLastLowerHalfEmpty) {
  const IndexedFrame frame = numbered_frame(2, 3);
  const CellPicture cells = cells_from_frame(frame, {2, 3});
  ASSERT_EQ(cells.rows, 2);
  EXPECT_FALSE(cells.last_row_has_lower);
  EXPECT_TRUE(cells.has_lower(0));
  EXPECT_FALSE(cells.has_lower(1));
  EXPECT_EQ(cells.upper[2 + 1], frame.palette[0x21]);
}

}  // namespace
