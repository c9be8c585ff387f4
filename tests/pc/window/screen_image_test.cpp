/*
 * Checks the path from the emulated adapters to finished pixels. A test writes through the
 * console, video or Hercules interface, capture_frame takes the monitor's state into a frame, and
 * draw_text_screen or draw_picture turns that frame into 0xRRGGBB pixels. Drawing sees just what
 * was captured, so writes must come before the capture.
 */
#include "pc/screen_paint/screen_image.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "pc/pc.h"
#include "pc/phosphor.h"
#include "pc/screen_paint/bitmap_font.h"

namespace {

// Pc needs a presentation to be built; this one supplies no keys, and the tests call the capture
// and drawing functions themselves.
class SilentPresentation : public Presentation {
 public:
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
};

// GoogleTest builds a new fixture for each test, so modes, palettes and registers do not carry
// over.
struct ScreenImageTest : testing::Test {
  Pc pc{std::make_unique<SilentPresentation>(), PcSettings{}};
  MonitorFrame frame;
  PixelImage image;

  // Rows are stored one after another from the top. Nothing checks the range, so assert the
  // image's size before reading.
  uint32_t at(int x, int y) const { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; }
};

// An 8 x 16 font whose glyph for 'A' (65) is one lit dot at (2, 3) and whose
// other glyphs are empty.
BitmapFont one_dot_font() {
  // Mode byte 0 means no Unicode table, so 'A' finds its glyph by position, 65. The leftmost dot
  // is 0x80, which makes 0x20 dot 2.
  std::vector<uint8_t> data = {0x36, 0x04, 0, 16};
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < 16; ++y) data.push_back(g == 'A' && y == 3 ? 0x20 : 0);
  return BitmapFont::parse(data);
}

TEST_F(ScreenImageTest, TextScreenShowsGlyphsAndTheCursor) {
  BitmapFont font = one_dot_font();
  pc.console.write("\n A");  // 'A' at row 1, column 1; the cursor after it at column 2
  capture_frame(pc.monitor(), white_phosphor, frame);
  ASSERT_EQ(frame.shown, Shown::text);
  draw_text_screen(frame, font, true, image);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  EXPECT_EQ(at(8 + 2, 16 + 3), 0xAAAAAAu);  // the glyph's dot, light grey
  EXPECT_EQ(at(8 + 3, 16 + 3), 0u);
  for (int y = 0; y < 16; ++y) {
    bool cursor_line = y == 13 || y == 14;
    EXPECT_EQ(at(16 + 4, 16 + y), cursor_line ? 0xAAAAAAu : 0u) << y;
  }
  // The same frame is drawn again without a new capture: the blink phase belongs to the drawing.
  draw_text_screen(frame, font, false, image);  // the blink's dark phase
  EXPECT_EQ(at(16 + 4, 16 + 13), 0u);
  EXPECT_EQ(at(8 + 2, 16 + 3), 0xAAAAAAu);
}

TEST_F(ScreenImageTest, GraphicsShowTheDacColours) {
  ASSERT_TRUE(pc.video.set_mode(18));
  // Red is the lowest byte here, while the pixels checked below have it highest.
  ASSERT_TRUE(pc.video.remap_palette(1, 0x000A0014));  // red 20, blue 10
  ASSERT_TRUE(pc.video.remap_palette(2, 0x003F3F3F));
  pc.video.set_colour(1);
  pc.video.set_pixel(0, 0);
  pc.video.set_colour(2);
  pc.video.set_pixel(639, 479);
  capture_frame(pc.monitor(), white_phosphor, frame);
  ASSERT_EQ(frame.shown, Shown::graphics);
  draw_picture(frame.picture, image);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(at(0, 0), 0x510028u);  // (20·255+31)/63 = 81, (10·255+31)/63 = 40
  EXPECT_EQ(at(639, 479), 0xFFFFFFu);
  EXPECT_EQ(at(1, 0), 0u);
}

TEST_F(ScreenImageTest, EgaModeShowsItsDefaultColours) {
  ASSERT_TRUE(pc.video.set_mode(16));
  pc.video.set_colour(14);
  pc.video.set_pixel(5, 349);
  capture_frame(pc.monitor(), white_phosphor, frame);
  draw_picture(frame.picture, image);
  ASSERT_EQ(image.height, 350);
  // No palette entry was remapped, so this is the mode's own colour 14.
  EXPECT_EQ(at(5, 349), 0xFFFF55u);  // yellow
}

TEST_F(ScreenImageTest, HerculesDotsInThePhosphorColour) {
  const uint8_t crtc[12] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0};
  pc.hercules.write_port(HerculesAdapter::config_port, 3);
  pc.hercules.write_port(HerculesAdapter::mode_port, 2);
  for (uint8_t i = 0; i < 12; ++i) {
    // The index selects the register that the next data write fills, so the pair must stay in this
    // order.
    pc.hercules.write_port(HerculesAdapter::index_port, i);
    pc.hercules.write_port(HerculesAdapter::data_port, crtc[i]);
  }
  pc.hercules.write_port(HerculesAdapter::mode_port, 0x0A);
  pc.hercules.memory()[0] = 0x80;       // scan line 0, dot 0
  pc.hercules.memory()[0x2000] = 0x01;  // scan line 1, dot 7
  capture_frame(pc.monitor(), Rgb{0xFF, 0xB0, 0x00}, frame);
  ASSERT_EQ(frame.shown, Shown::hercules);
  pc.hercules.memory()[0] = 0;  // later writes do not reach the frame
  // The mode changes after the capture too, and the drawing must still use the captured one.
  pc.hercules.write_port(HerculesAdapter::mode_port, 0);
  draw_picture(frame.picture, image);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 348);
  EXPECT_EQ(at(0, 0), 0xFFB000u);
  EXPECT_EQ(at(1, 0), 0u);
  EXPECT_EQ(at(7, 1), 0xFFB000u);
  EXPECT_EQ(at(7, 0), 0u);
}

}  // namespace
