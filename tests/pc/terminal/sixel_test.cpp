/*
 * Checks encode_sixel by reading its output back. decode() follows the sixel commands and fills a
 * picture with colour register numbers, along with the percentages each register was given. The
 * tests compare register numbers directly with the frame's palette indices, so they also hold the
 * encoder to using the index as the register number.
 */
#include "pc/terminal/sixel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Reads a sixel image back the way a terminal does: colour registers in
// percent, sixel characters, repeats, carriage returns and new lines.
struct DecodedSixel {
  int width = 0, height = 0;
  std::map<int, std::array<int, 3>> percents;
  std::vector<int> pixels;  // -1 where nothing was painted
};

// Leaves i on the first character that is no digit; with no digit at i the result is 0 and i does
// not move.
int read_number(const std::string& s, size_t& i) {
  int value = 0;
  while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) value = value * 10 + (s[i++] - '0');
  return value;
}

DecodedSixel decode(const std::string& s) {
  DecodedSixel d;
  EXPECT_EQ(s.substr(0, 8), "\033P0;1;0q");
  EXPECT_EQ(s.substr(s.size() - 2), "\033\\");
  size_t i = 8;
  EXPECT_EQ(s[i], '"');
  ++i;
  // Skips the two numbers of the pixel aspect and the semicolon after each; the size follows.
  read_number(s, i), ++i, read_number(s, i), ++i;
  d.width = read_number(s, i);
  ++i;
  d.height = read_number(s, i);
  d.pixels.assign(static_cast<size_t>(d.width) * d.height, -1);
  int colour = 0, x = 0, top = 0;
  while (i < s.size() - 2) {
    const char c = s[i++];
    if (c == '#') {
      colour = read_number(s, i);
      // A number alone selects a register; one followed by ;2; and three values also defines it,
      // as red, green and blue in percent.
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(read_number(s, i), 2);
        std::array<int, 3> p{};
        for (int& component : p) ++i, component = read_number(s, i);
        d.percents[colour] = p;
      }
    } else if (c == '$') {
      // Goes back to the left edge within the same band of six pixel rows, so that another colour
      // can be painted over it; '-' moves on to the next band.
      x = 0;
    } else if (c == '-') {
      x = 0;
      top += 6;
    } else {
      int count = 1;
      char sixel = c;
      // A repeat such as !10~ stands for ten times the character after the number.
      if (c == '!') {
        count = read_number(s, i);
        sixel = s[i++];
      }
      EXPECT_GE(sixel, '?');
      EXPECT_LE(sixel, '~');
      // The character less 63 gives six bits, the lowest for the top pixel: '~' is 63 and paints
      // all six, 'A' is 2 and paints only the second.
      for (int n = 0; n < count; ++n, ++x)
        for (int dy = 0; dy < 6; ++dy)
          if ((sixel - 63) >> dy & 1) {
            EXPECT_LT(x, d.width);
            EXPECT_LT(top + dy, d.height);
            // The expectations above do not stop the test, so the bounds are checked again before
            // writing.
            if (x < d.width && top + dy < d.height) d.pixels[static_cast<size_t>(top + dy) * d.width + x] = colour;
          }
    }
  }
  return d;
}

TEST(Sixel, EveryPixelComesBackInItsColour) {
  IndexedFrame frame;
  frame.width = 23;
  frame.height = 14;  // not a multiple of six
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      frame.pixels.push_back(static_cast<uint8_t>(x < 10 ? 0 : (x * 7 + y * 3) % 16));  // runs and noise
  frame.palette[0] = {0, 0, 0};
  for (int i = 1; i < 16; ++i) frame.palette[i] = {static_cast<uint8_t>(17 * i), 0xAA, static_cast<uint8_t>(255 - i)};
  std::string out;
  encode_sixel(frame, out);
  const DecodedSixel d = decode(out);
  ASSERT_EQ(d.width, 23);
  ASSERT_EQ(d.height, 14);
  // A pixel never painted is still -1 and fails here too.
  for (size_t p = 0; p < d.pixels.size(); ++p) ASSERT_EQ(d.pixels[p], frame.pixels[p]) << "pixel " << p;
  // Each row starts with ten pixels of index 0, and for none of the 14 rows is the eleventh 0 as
  // well, so the run is exactly ten long.
  EXPECT_NE(out.find("!10"), std::string::npos) << "a run of ten is coded as a repeat";
}

struct PercentCase {
  Rgb colour;
  std::array<int, 3> percent;
};

// 0xAA is 170 / 255 = 66.7 percent, given as 67, and 0xB0 is 69.02, given as 69.
TEST(Sixel, ColoursAreGivenInRoundedPercent) {
  const PercentCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{0xFF, 0xFF, 0xFF}, {100, 100, 100}},
      {{0xAA, 0x55, 0x00}, {67, 33, 0}},
      {{0xFF, 0xB0, 0x00}, {100, 69, 0}},
  };
  for (const auto& c : cases) {
    IndexedFrame frame;
    frame.width = frame.height = 1;
    frame.pixels = {5};
    frame.palette[5] = c.colour;
    std::string out;
    encode_sixel(frame, out);
    const DecodedSixel d = decode(out);
    // Just the one colour the frame uses may be defined, not the whole palette.
    ASSERT_EQ(d.percents.size(), 1u);
    EXPECT_EQ(d.percents.at(5), c.percent);
  }
}

}  // namespace
