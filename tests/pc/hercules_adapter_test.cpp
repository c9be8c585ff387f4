/*
 * Checks how the emulated Hercules card turns port writes and display memory into a picture. Tests
 * select a CRTC register through port 3B4h, set it through 3B5h, place bits in memory(), and
 * compare what decode() returns. The fixture starts in graphics mode with the standard registers,
 * so its tests change just the register or port they are about. Other tests build a card of their
 * own to check when graphics are shown at all and what a port observer sees.
 */
#include "pc/hercules_adapter.h"

#include <gtest/gtest.h>

namespace {

// The 6845 values for 720 x 348 graphics.
constexpr uint8_t graphics_crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};

// The index must go out first: the data port writes to whichever register was selected last.
void set_register(HerculesAdapter& card, uint8_t index, uint8_t value) {
  card.write_port(0x3B4, index);
  card.write_port(0x3B5, value);
}

struct HerculesFixture : testing::Test {
  HerculesAdapter card;
  void SetUp() override {
    card.write_port(0x3BF, 0x03);
    card.write_port(0x3B8, 0x0A);
    for (uint8_t i = 0; i < 12; ++i) set_register(card, i, graphics_crtc[i]);
  }
  // Lights about one dot in five and depends on both coordinates. A picture shifted by one byte
  // changes the remainder by 1 (7 * 8 = 56), and one shifted by a line changes it by 3, so a wrong
  // stride or bank shows up.
  static bool pattern(int x, int y) { return (x * 7 + y * 3) % 5 == 0; }
  // Writes the pattern laid out with `lines` scan lines per character row and
  // `bytes_per_row` bytes per scan line, from `base`.
  void lay_out(size_t base, int lines, int bytes_per_row, int width, int height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!pattern(x, y)) continue;
        // Successive scan lines go to banks 2000h apart, and the offset within a bank grows once
        // per character row. With 4 lines and 90 bytes, dot (10, 5) is in bank 1, row 1, byte 1:
        // 2000h + 90 + 1, bit 20h. Bits are only ever set, so the memory has to be dark
        // beforehand.
        const size_t byte = base + 0x2000 * static_cast<size_t>(y % lines) +
                            static_cast<size_t>(bytes_per_row) * (y / lines) + x / 8;
        card.memory()[byte] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  void expect_pattern(const MonoFrame& frame) {
    // Counts the differing dots so that a bad picture gives one failure and not thousands. The
    // frame's size is not judged here; an empty frame has no wrong dots.
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) wrong += frame.dots[static_cast<size_t>(y) * frame.width + x] != pattern(x, y);
    }
    EXPECT_EQ(wrong, 0);
  }
};

// Register 1 holds 45 clocks of two bytes, which makes 90 bytes or 720 dots. Register 6 holds 87
// rows, and register 9 holds 3, meaning four scan lines per row: 87 * 4 = 348.
TEST_F(HerculesFixture, StandardRegistersShowTheMemoryImage) {
  lay_out(0, 4, 90, 720, 348);
  ASSERT_TRUE(card.showing_graphics());
  const MonoFrame frame = card.decode();
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.height, 348);
  expect_pattern(frame);
}

// Register 9 holds the scan lines less one, so 1 gives two lines and two banks, and 87 * 2 = 174.
TEST_F(HerculesFixture, FewerScanLinesPerRowUseFewerBanks) {
  set_register(card, 9, 1);
  lay_out(0, 2, 90, 720, 174);
  const MonoFrame frame = card.decode();
  EXPECT_EQ(frame.height, 174);
  expect_pattern(frame);
}

TEST_F(HerculesFixture, NarrowerRowsChangeTheStride) {
  set_register(card, 1, 40);
  lay_out(0, 4, 80, 640, 348);
  const MonoFrame frame = card.decode();
  EXPECT_EQ(frame.width, 640);
  expect_pattern(frame);
}

TEST_F(HerculesFixture, PageOneOnlyWhenAllowed) {
  lay_out(0x8000, 4, 90, 720, 348);
  // Bit 7 of the mode byte selects page 1, which begins at 8000h. It stays set when 3BFh later
  // withdraws the page, so the permission counts at decoding and not just when the mode is
  // written.
  card.write_port(0x3B8, 0x8A);
  expect_pattern(card.decode());
  card.write_port(0x3BF, 0x01);  // page 1 not allowed: page 0, which is dark
  const MonoFrame frame = card.decode();
  EXPECT_EQ(std::count(frame.dots.begin(), frame.dots.end(), 1), 0);
}

// Registers 12 and 13 are the high and low byte of a start address counted in clocks of two bytes,
// so 10 means byte 20. From clock 4095, byte 8190 supplies dots 0 to 7 and its bit 01h is dot 7.
// Byte 0 follows from dot 16, and its bit 40h is dot 17.
TEST_F(HerculesFixture, StartAddressAndWrapWithinTheBank) {
  card.memory()[20] = 0x80;     // clock 10 of bank 0
  card.memory()[8190] = 0x01;   // the last clock of bank 0
  card.memory()[0] = 0x40;      // the first clock of bank 0
  set_register(card, 12, 0x00);
  set_register(card, 13, 10);
  MonoFrame frame = card.decode();
  EXPECT_EQ(frame.dots[0], 1);
  set_register(card, 12, 0x0F);
  set_register(card, 13, 0xFF);  // MA 4095: bytes 8190, 8191, then wraps to 0
  frame = card.decode();
  EXPECT_EQ(frame.dots[7], 1);
  EXPECT_EQ(frame.dots[16 + 1], 1);
}

struct ShownCase {
  uint8_t config, mode;
  bool shown;
};

class HerculesShowing : public testing::TestWithParam<ShownCase> {};

TEST_P(HerculesShowing, NeedsGraphicsAllowedSelectedAndDisplayOn) {
  HerculesAdapter card;
  // The registers are valid in each case, so a width of 0 can come only from the two ports.
  for (uint8_t i = 0; i < 12; ++i) set_register(card, i, graphics_crtc[i]);
  card.write_port(0x3BF, GetParam().config);
  card.write_port(0x3B8, GetParam().mode);
  EXPECT_EQ(card.showing_graphics(), GetParam().shown);
  EXPECT_EQ(card.decode().width, GetParam().shown ? 720 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ports, HerculesShowing,
                         testing::Values(ShownCase{0x01, 0x0A, true}, ShownCase{0x03, 0x8A, true},
                                         ShownCase{0x00, 0x0A, false},    // graphics not allowed
                                         ShownCase{0x01, 0x08, false},    // text selected
                                         ShownCase{0x01, 0x02, false}));  // display off

// Extreme register values must neither enlarge the frame past max_frame_side nor read outside the
// memory, and a width of 0 must give no dots at all.
TEST_F(HerculesFixture, OddRegistersGiveClippedOrEmptyFrames) {
  set_register(card, 1, 0xFF);
  set_register(card, 6, 0xFF);
  set_register(card, 9, 0xFF);
  card.memory()[0xFFFF] = 0xFF;
  MonoFrame frame = card.decode();
  EXPECT_EQ(frame.width, HerculesAdapter::max_frame_side);
  EXPECT_EQ(frame.height, HerculesAdapter::max_frame_side);
  set_register(card, 1, 0);
  frame = card.decode();
  EXPECT_EQ(frame.width, 0);
  EXPECT_TRUE(frame.dots.empty());
}

TEST(HerculesAdapter, ShowsEveryWriteToItsObserverAndResetsToText) {
  HerculesAdapter card;
  card.write_port(0x3BF, 3);  // before an observer: seen by nobody
  std::vector<PortWrite> seen;
  // The observer gets the raw writes in order, including those to foreign ports and missing
  // registers that the card itself ignores. Passing an empty function removes it again.
  card.observe_ports([&](const PortWrite& write) { seen.push_back(write); });
  card.write_port(0x3BF, 1);
  card.write_port(0x3B8, 0x0A);
  card.write_port(0x3C0, 5);  // not the card's
  card.write_port(0x3B4, 40);
  card.write_port(0x3B5, 9);  // no such register
  const std::vector<PortWrite> expected = {{0x3BF, 1}, {0x3B8, 0x0A}, {0x3C0, 5}, {0x3B4, 40}, {0x3B5, 9}};
  EXPECT_EQ(seen, expected);
  card.observe_ports({});
  card.write_port(0x3BF, 0);
  EXPECT_EQ(seen.size(), expected.size());
  card.memory()[100] = 0x5A;
  // A reset returns the card to text but keeps the display memory.
  card.reset();
  EXPECT_FALSE(card.showing_graphics());
  EXPECT_EQ(card.memory()[100], 0x5A);
}

}  // namespace
