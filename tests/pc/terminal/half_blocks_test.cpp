/*
 * Pins down the exact bytes that draw a picture of half-block cells, and the choice of the nearest
 * entry in the 256-colour palette. The drawing tests build a small CellPicture, draw it through a
 * HalfBlockRenderer and compare the whole string. The renderer remembers what it drew last, so
 * where a test draws several times with one renderer, each expectation depends on the draws before
 * it.
 */
#include "pc/terminal/half_blocks.h"

#include <gtest/gtest.h>

#include "pc/terminal/colour_256.h"

namespace {

constexpr Rgb black{0, 0, 0}, blue{0, 0, 0xAA}, white{0xFF, 0xFF, 0xFF}, brown{0xAA, 0x55, 0};

// Both colour lists run row by row and hold columns * rows entries, even when last_lower is false
// and the last row's lower colours go unused.
CellPicture picture(int columns, int rows, std::vector<Rgb> upper, std::vector<Rgb> lower, bool last_lower = true) {
  CellPicture p;
  p.columns = columns;
  p.rows = rows;
  p.upper = std::move(upper);
  p.lower = std::move(lower);
  p.last_row_has_lower = last_lower;
  return p;
}

// U+2580, the upper half block: the foreground colour paints the upper pixel of a cell and the
// background the lower one.
const std::string block = "\xE2\x96\x80";

TEST(HalfBlocks, TrueColourGivesTheExactColoursAndOnlyChangesOfPen) {
  HalfBlockRenderer renderer;
  std::string out;
  renderer.draw(picture(3, 1, {blue, blue, white}, {black, black, black}), 5, 2, ColourDepth::true_colour, out);
  // Column 5, row 2 count from zero, the cursor sequence from one and row first, hence 3;6. The
  // second blue cell needs no pen, and the white one changes the foreground only.
  EXPECT_EQ(out, "\033[3;6H\033[38;2;0;0;170;48;2;0;0;0m" + block + block + "\033[38;2;255;255;255m" + block +
                     "\033[0m");
}

TEST(HalfBlocks, TwoHundredFiftySixColoursUseThePaletteIndices) {
  HalfBlockRenderer renderer;
  std::string out;
  renderer.draw(picture(1, 1, {brown}, {white}), 0, 0, ColourDepth::indexed_256, out);
  // Brown becomes cube entry 16 + 36 * 3 + 6 * 1 + 0 = 130, whose levels are 175, 95 and 0.
  EXPECT_EQ(out, "\033[1;1H\033[38;5;130;48;5;231m" + block + "\033[0m");
}

TEST(HalfBlocks, AMissingLowerHalfShowsTheDefaultBackground) {
  HalfBlockRenderer renderer;
  std::string out;
  renderer.draw(picture(1, 2, {white, blue}, {black, black}, false), 0, 0, ColourDepth::true_colour, out);
  EXPECT_EQ(out, "\033[1;1H\033[38;2;255;255;255;48;2;0;0;0m" + block + "\033[2;1H\033[38;2;0;0;170;49m" + block +
                     "\033[0m");
}

TEST(HalfBlocks, SendsOnlyTheChangedSpanOfEachRow) {
  HalfBlockRenderer renderer;
  std::string out;
  const CellPicture first = picture(4, 2, {black, black, black, black, black, black, black, black},
                                    {black, black, black, black, black, black, black, black});
  renderer.draw(first, 0, 0, ColourDepth::true_colour, out);
  CellPicture second = first;
  second.lower[4 + 2] = white;  // row 1, column 2
  out.clear();
  renderer.draw(second, 0, 0, ColourDepth::true_colour, out);
  // Only cell (2, 1) is sent. Both colours are given although the foreground is still black, since
  // the draw before ended by resetting the pen.
  EXPECT_EQ(out, "\033[2;3H\033[38;2;0;0;0;48;2;255;255;255m" + block + "\033[0m");

  out.clear();
  renderer.draw(second, 0, 0, ColourDepth::true_colour, out);
  EXPECT_EQ(out, "") << "nothing changed";

  out.clear();
  renderer.draw(second, 1, 0, ColourDepth::true_colour, out);
  EXPECT_NE(out.find("\033[1;2H"), std::string::npos) << "a moved picture is sent whole";
  EXPECT_NE(out.find("\033[2;2H"), std::string::npos);

  out.clear();
  // Without this the next draw, with the same picture at the same place, would send nothing.
  renderer.forget();
  renderer.draw(second, 1, 0, ColourDepth::true_colour, out);
  EXPECT_NE(out.find("\033[1;2H"), std::string::npos) << "after forget() everything is sent";
}

struct NearestCase {
  Rgb colour;
  int index;
};

TEST(Nearest256Colour, PicksTheClosestCubeOrGreyEntry) {
  // The grey ramp has the levels 8 + 10 * n from index 232 on. For 0x55 = 85 it offers 88 at index
  // 240, closer than the cube's 95; for 128 it has the exact level at 244.
  const NearestCase cases[] = {
      {{0, 0, 0}, 16},          {{255, 255, 255}, 231}, {{0, 0, 0xAA}, 19},     // 0000AA: blue level 175
      {{0x55, 0xFF, 0x55}, 83}, {{0xFF, 0xB0, 0x00}, 214},                      // amber
      {{0x55, 0x55, 0x55}, 240}, {{0xAA, 0xAA, 0xAA}, 248},                     // greys: the ramp is closer
      {{128, 128, 128}, 244},
  };
  for (const auto& c : cases) {
    // The components are cast to int because a byte would be streamed as a character.
    EXPECT_EQ(nearest_256_colour(c.colour), c.index) << int(c.colour.r) << "," << int(c.colour.g) << ","
                                                     << int(c.colour.b);
  }
  EXPECT_EQ(colour_of_256_index(19), (Rgb{0, 0, 175}));
  EXPECT_EQ(colour_of_256_index(255), (Rgb{238, 238, 238}));
}

}  // namespace
