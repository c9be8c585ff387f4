// The Hercules driver: the adapter's programming, the scan-line layout and the
// packing of a row of bands, seen in display memory and in the adapter's
// decoded frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/view_state.h"
#include "display/colour_tables.h"
#include "display/hercules_driver.h"
#include "program/program_session.h"
#include "pc/hercules_adapter.h"

namespace {

TEST(HerculesLayout, ScanLineOffsets) {
  struct {
    int16_t line;
    int32_t offset;
  } const cases[] = {{0, 0}, {1, 8192}, {3, 24576}, {4, 90}, {5, 8282}, {346, 24124}, {347, 32316}};
  for (const auto& c : cases) EXPECT_EQ(hercules_scan_line_offset(c.line), c.offset) << c.line;
}

class HerculesDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    memory = session.pc().hercules.memory();
    // The 0x55 fill marks the bytes a test leaves alone, so stray writes can be counted; this
    // works only while no expected byte is itself 0x55.
    std::memset(memory, 0x55, HerculesAdapter::memory_size);
  }
  // Repeats the pattern across all 720 columns. The pattern must not be empty, since its size is
  // the divisor.
  void fill_row(std::initializer_list<uint8_t> pattern) {
    for (int x = 0; x < 720; ++x) row_buffer[x] = pattern.begin()[x % pattern.size()];
  }
  HeadlessSession session = program_session();
  uint8_t* memory = nullptr;
};

TEST_F(HerculesDriver, InitWritesThePortsInOrderAndClearsTheFirst33000Bytes) {
  std::memset(memory, 0xFF, HerculesAdapter::memory_size);
  std::vector<PortWrite> seen;
  // The observer must be attached before hercules_init, or the first writes would be missed.
  session.pc().hercules.observe_ports([&](const PortWrite& write) { seen.push_back(write); });
  hercules_init();
  std::vector<PortWrite> expected = {{0x3BF, 3}, {0x3B8, 2}};
  const uint8_t values[] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0};
  // Each register takes two writes, its index to 0x3B4 and then its value to 0x3B5. Comparing
  // whole lists also catches extra, missing or swapped writes.
  for (uint8_t i = 0; i < 12; ++i) {
    expected.push_back({0x3B4, i});
    expected.push_back({0x3B5, values[i]});
  }
  expected.push_back({0x3B8, 0x0A});
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(std::all_of(memory, memory + 33000, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(memory[33000], 0xFF);
  EXPECT_TRUE(session.pc().hercules.showing_graphics());
  const MonoFrame frame = session.pc().hercules.decode();
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.height, 348);
}

// Row 5 starts at offset 8282 and the leftmost dot takes the top bit, so bands 0 to 7 with the
// even ones lit give 10101010, or 0xAA.
TEST_F(HerculesDriver, Mode20PacksARowIntoItsScanLineOnly) {
  view_state.display_mode = 20;
  view_state.colour_table = 3;  // even bands lit
  view_state.row = 5;
  fill_row({0, 1, 2, 3, 4, 5, 6, 7});
  pack_hercules_row();
  for (int b = 0; b < 90; ++b) EXPECT_EQ(memory[8282 + b], 0xAA) << b;
  EXPECT_EQ(memory[8281], 0x55);
  EXPECT_EQ(memory[8282 + 90], 0x55);
  EXPECT_EQ(std::count(memory, memory + HerculesAdapter::memory_size, 0x55), 0x10000 - 90);
}

TEST_F(HerculesDriver, Mode21PacksARowIntoTwoScanLines) {
  view_state.display_mode = 21;
  view_state.colour_table = 3;
  view_state.row = 173;
  // columns 0, 1, 2, 3 in bands 0, 1, 0, 0, each stored twice: entries 1 0 1 1
  fill_row({0, 0, 1, 1, 0, 0, 0, 0});
  pack_hercules_row();
  for (int b = 0; b < 90; ++b) {
    EXPECT_EQ(memory[24124 + b], 0xCF) << b;
    EXPECT_EQ(memory[32316 + b], 0xCF) << b;
  }
  EXPECT_EQ(memory[32405], 0xCF);  // the last byte written, inside page 0
  EXPECT_EQ(memory[32406], 0x55);
  EXPECT_EQ(std::count(memory, memory + HerculesAdapter::memory_size, 0x55), 0x10000 - 180);
}

TEST_F(HerculesDriver, Band31IsDarkWithEveryBuiltInTable) {
  view_state.display_mode = 20;
  view_state.row = 0;
  fill_row({31});
  for (int16_t t = 0; t < colour_table_count; ++t) {
    view_state.colour_table = t;
    pack_hercules_row();
    EXPECT_TRUE(std::all_of(memory, memory + 90, [](uint8_t b) { return b == 0; })) << "table " << t;
  }
}

// A byte is the sum of each entry times its dot's weight, 128 for dot 0 down to 1 for dot 7, cut
// to eight bits. Seven entries of 1 and a last one of 3 give 254 + 3 = 257, which leaves 0x01.
TEST_F(HerculesDriver, EntriesAreWeightedNotTested) {
  view_state.display_mode = 20;
  view_state.row = 0;
  view_state.colour_table = 4;
  struct {
    std::array<int16_t, 8> entries;  // colour entry of dots 0 to 7
    uint8_t byte;
  } const cases[] = {
      {{2, 0, 0, 0, 0, 0, 0, 0}, 0x00},   // 256 is above the byte
      {{2, 1, 0, 0, 0, 0, 0, 0}, 0x40},   // dot 1 unchanged by dot 0's spill
      {{0, 0, 0, 2, 0, 0, 0, 0}, 0x20},   // the bit of dot 2
      {{0, 0, 0, 0, 0, 0, 0, 3}, 0x03},   // bits 0 and 1
      {{0, 0, 0, 0, 0, 0, 1, 2}, 0x04},   // 2 + 2 carries into bit 2
      {{1, 1, 1, 1, 1, 1, 1, 3}, 0x01},   // 255 + 2 wraps
      {{-1, 0, 0, 0, 0, 0, 0, 0}, 0x80},  // 0xFFFF x 128
      {{0, 0, 0, 0, 0, 0, 0, -1}, 0xFF},
      {{1, 0, 1, 0, 1, 0, 1, 0}, 0xAA},
  };
  for (const auto& c : cases) {
    // bands 0 to 7 pick entries 0 to 7 of the writable table
    std::copy(c.entries.begin(), c.entries.end(), colour_tables[4]);
    fill_row({0, 1, 2, 3, 4, 5, 6, 7});
    pack_hercules_row();
    EXPECT_EQ(memory[0], c.byte) << c.entries[0] << " " << c.entries[3] << " " << c.entries[7];
    EXPECT_EQ(memory[89], c.byte);
  }
}

TEST_F(HerculesDriver, PackedRowsShowInTheDecodedFrame) {
  // This has to come before the packing: it clears the 0x55 fill, which would decode as lit dots,
  // and would also wipe rows packed earlier.
  hercules_init();
  view_state.colour_table = 4;  // 1 1 1 0 0 0 1 1 ...
  fill_row({0, 3, 6, 31, 1, 4, 2, 5});  // entries 1 0 1 0 1 0 1 0
  view_state.display_mode = 20;
  view_state.row = 7;
  pack_hercules_row();
  view_state.display_mode = 21;
  view_state.row = 100;
  pack_hercules_row();
  const MonoFrame frame = session.pc().hercules.decode();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 348);
  for (int s = 0; s < 348; ++s) {
    const bool drawn = s == 7 || s == 200 || s == 201;
    for (int x = 0; x < 720; ++x)
      ASSERT_EQ(frame.dots[s * 720 + x], drawn && x % 2 == 0 ? 1 : 0) << "line " << s << " dot " << x;
  }
}

}  // namespace
