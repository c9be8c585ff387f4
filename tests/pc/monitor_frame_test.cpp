/*
 * Puts an emulated PC into one display state after another and checks what capture_frame copies
 * into a MonitorFrame. One frame serves for the captures within a test, so colours or pixels left
 * from an earlier, larger mode would show up in a later check. The changes are made through the
 * adapters and the console, and the frame is filled only when capture_frame is called.
 */
#include "pc/monitor_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pc/pc.h"

namespace {

// A presentation without input: false tells the PC that no more keys will come.
class Silent : public Presentation {
 public:
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
};

struct MonitorFrameTest : testing::Test {
  Pc pc{std::make_unique<Silent>(), PcSettings{}};
  MonitorFrame frame;  // reused from capture to capture, as the presentations do

  // Programs the 6845 by writing a register number to the index port and its value to the data
  // port. Register 1 holds 45 columns of 16 dots, which is 720. Register 6 holds 87 rows and
  // register 9 a last line of 3, so 87 times 4 gives 348 lines.
  void show_hercules() {
    const uint8_t crtc[12] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0};
    pc.hercules.write_port(HerculesAdapter::config_port, 3);
    for (uint8_t i = 0; i < 12; ++i) {
      pc.hercules.write_port(HerculesAdapter::index_port, i);
      pc.hercules.write_port(HerculesAdapter::data_port, crtc[i]);
    }
    pc.hercules.write_port(HerculesAdapter::mode_port, 0x0A);
  }
};

// Each capture shows only what is on the screen now: nothing of an earlier
// mode's palette or picture is left in the reused frame.
TEST_F(MonitorFrameTest, EachCaptureHoldsOnlyWhatIsShownNow) {
  ASSERT_TRUE(pc.video.set_mode(18));
  for (int entry = 0; entry < 16; ++entry) ASSERT_TRUE(pc.video.remap_palette(entry, 0x00101010));
  capture_frame(pc.monitor(), white_phosphor, frame);
  EXPECT_EQ(frame.colours, 16);
  // Palette values have 6 bits a colour: 16 of 63 scaled to 255 is 64.8, rounded to 65.
  EXPECT_EQ(frame.picture.palette[15], (Rgb{65, 65, 65}));

  ASSERT_TRUE(pc.video.set_mode(4));
  pc.video.set_colour(3);
  pc.video.set_pixel(319, 199);
  capture_frame(pc.monitor(), white_phosphor, frame);
  EXPECT_EQ(frame.shown, Shown::graphics);
  EXPECT_EQ(frame.colours, 4);
  EXPECT_EQ(frame.picture.width, 320);
  EXPECT_EQ(frame.picture.index_at(319, 199), 3);
  EXPECT_EQ(frame.picture.palette[3], (Rgb{0xFF, 0xFF, 0xFF}));
  // Entries 4 to 15 were grey in the 16-colour capture, so black here shows that they were
  // cleared.
  for (int i = 4; i < 256; ++i) EXPECT_EQ(frame.picture.palette[i], (Rgb{0, 0, 0})) << i;

  show_hercules();
  // The top bit of a byte is its leftmost dot, so this lights (0, 0) and leaves (1, 0) dark.
  pc.hercules.memory()[0] = 0x80;
  capture_frame(pc.monitor(), Rgb{0x00, 0xFF, 0x00}, frame);
  EXPECT_EQ(frame.shown, Shown::hercules);
  EXPECT_EQ(frame.colours, 2);
  EXPECT_EQ(frame.picture.width, 720);
  EXPECT_EQ(frame.picture.height, 348);
  EXPECT_EQ(frame.picture.colour_at(0, 0), (Rgb{0x00, 0xFF, 0x00}));
  EXPECT_EQ(frame.picture.colour_at(1, 0), (Rgb{0, 0, 0}));
  for (int i = 2; i < 256; ++i) EXPECT_EQ(frame.picture.palette[i], (Rgb{0, 0, 0})) << i;

  // The Hercules picture was shown while the other adapter was still in mode 4, so it is switched
  // off before text is captured.
  pc.hercules.reset();
  pc.video.set_mode(text_mode);
  pc.console.write("ab\ncd");
  capture_frame(pc.monitor(), white_phosphor, frame);
  EXPECT_EQ(frame.shown, Shown::text);
  EXPECT_TRUE(frame.picture.empty());
  EXPECT_TRUE(frame.picture.pixels.empty());
  EXPECT_EQ(std::string(frame.cells.data(), 3), "ab ");
  EXPECT_EQ(std::string(frame.cells.data() + Console::cols, 3), "cd ");
  EXPECT_EQ(frame.cursor_row, 1);
  EXPECT_EQ(frame.cursor_col, 2);
}

// The frame is a copy: the window draws it on its own thread while the
// program goes on writing to the adapters.
TEST_F(MonitorFrameTest, TheFrameIsACopy) {
  show_hercules();
  std::memset(pc.hercules.memory(), 0xFF, HerculesAdapter::memory_size);
  capture_frame(pc.monitor(), white_phosphor, frame);
  std::memset(pc.hercules.memory(), 0, HerculesAdapter::memory_size);
  pc.hercules.reset();
  EXPECT_EQ(frame.picture.pixels.size(), 720u * 348u);
  // All memory bits were set, so each of the 250,560 pixels must still have index 1 although the
  // memory is now zero.
  EXPECT_EQ(std::count(frame.picture.pixels.begin(), frame.picture.pixels.end(), 1), 720 * 348);

  ASSERT_TRUE(pc.video.set_mode(13));
  pc.video.set_colour(9);
  pc.video.set_pixel(0, 0);
  capture_frame(pc.monitor(), white_phosphor, frame);
  pc.video.set_mode(text_mode);
  EXPECT_EQ(frame.picture.index_at(0, 0), 9);
  EXPECT_EQ(frame.picture.colour_at(0, 0), (Rgb{0x55, 0x55, 0xFF}));
}

}  // namespace
