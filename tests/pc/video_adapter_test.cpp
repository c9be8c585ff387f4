/*
 * Checks the emulated video adapter through its public calls: mode setting, drawing, palettes and
 * the change counter. Most tests make an adapter, set a mode and read back pixels or shown
 * colours. Setting a mode comes first because it fixes the size and colour range, clears the
 * pixels and puts the default palette back.
 */
#include "pc/video_adapter.h"

#include <gtest/gtest.h>

namespace {

constexpr Rgb black{0, 0, 0}, white{0xFF, 0xFF, 0xFF};

// highest is the largest colour number the mode accepts.
struct ModeCase {
  int mode, width, height, highest;
};

class VideoModes : public testing::TestWithParam<ModeCase> {};

TEST_P(VideoModes, SizeClampingAndClearing) {
  const ModeCase& m = GetParam();
  VideoAdapter video;
  ASSERT_TRUE(video.set_mode(m.mode));
  EXPECT_EQ(video.width(), m.width);
  EXPECT_EQ(video.height(), m.height);
  const struct {
    int asked, got;
  } colours[] = {{0, 0}, {m.highest, m.highest}, {m.highest + 1, m.highest}, {-1, m.highest}, {255, m.highest}};
  for (const auto& c : colours) {
    video.set_colour(c.asked);
    EXPECT_EQ(video.colour(), c.got) << "mode " << m.mode << " colour " << c.asked;
  }
  video.set_colour(1);
  video.set_pixel(m.width - 1, m.height - 1);
  EXPECT_EQ(video.get_pixel(m.width - 1, m.height - 1), 1);
  // Points just past each edge, and one far outside, must be ignored when set and read as 0.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {m.width, 0}, {0, m.height}, {-32768, 32767}}) {
    video.set_pixel(x, y);
    EXPECT_EQ(video.get_pixel(x, y), 0);
  }
  // Counts over the whole buffer to catch an off-screen point that landed elsewhere: (width, 0)
  // would otherwise be the same index as (0, 1).
  int painted = 0;
  for (int i = 0; i < m.width * m.height; ++i) painted += video.pixels()[i] != 0;
  EXPECT_EQ(painted, 1);
  // Setting the mode already in force must still clear the screen.
  ASSERT_TRUE(video.set_mode(m.mode));
  EXPECT_EQ(video.get_pixel(m.width - 1, m.height - 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoModes,
                         testing::Values(ModeCase{4, 320, 200, 3}, ModeCase{13, 320, 200, 15},
                                         ModeCase{14, 640, 200, 15}, ModeCase{16, 640, 350, 15},
                                         ModeCase{18, 640, 480, 15}));

TEST(VideoAdapter, TextModeAndUnknownModes) {
  VideoAdapter video;
  EXPECT_FALSE(video.in_graphics());
  ASSERT_TRUE(video.set_mode(16));
  // A refused mode leaves the current one in force.
  EXPECT_FALSE(video.set_mode(19));
  EXPECT_EQ(video.mode(), 16);
  ASSERT_TRUE(video.set_mode(text_mode));
  EXPECT_FALSE(video.in_graphics());
  EXPECT_EQ(video.width(), 0);
  // Text mode has width 0, so even (0, 0) is off the screen.
  video.set_pixel(0, 0);
  EXPECT_EQ(video.get_pixel(0, 0), 0);
}

TEST(VideoAdapter, DefaultSixteenColours) {
  // Written as 0xRRGGBB. Entry 6 is 0xAA5500, with half the green that the pattern of its
  // neighbours would suggest.
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  VideoAdapter video;
  for (int mode : {13, 14, 16, 18}) {
    video.set_mode(mode);
    for (int i = 0; i < 16; ++i) {
      const Rgb c = video.shown_colour(i);
      EXPECT_EQ((c.r << 16) | (c.g << 8) | c.b, static_cast<int>(expected[i])) << "mode " << mode << " " << i;
    }
  }
}

TEST(VideoAdapter, CgaColourSets) {
  VideoAdapter video;
  video.set_mode(4);
  EXPECT_EQ(video.palette_size(), 4);
  const Rgb after_mode[4] = {black, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, white};
  const Rgb set2[4] = {black, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(video.shown_colour(i), after_mode[i]) << i;
  EXPECT_TRUE(video.select_cga_palette(2));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(video.shown_colour(i), set2[i]) << i;
  // Setting the mode again drops the selected colour set and brings back the first one.
  video.set_mode(4);
  EXPECT_EQ(video.shown_colour(1), after_mode[1]);
  video.set_mode(13);
  EXPECT_FALSE(video.select_cga_palette(2));
  EXPECT_EQ(video.shown_colour(10), (Rgb{0x55, 0xFF, 0x55}));
}

struct RemapCase {
  int mode, entry;
  int32_t colour;
  bool changes;
  Rgb shown;  // entry 1 (or the entry) afterwards
};

class Remap : public testing::TestWithParam<RemapCase> {};

TEST_P(Remap, OnlyValidColoursInMode18) {
  const RemapCase& c = GetParam();
  VideoAdapter video;
  video.set_mode(c.mode);
  // An entry outside 0 to 15 has no colour to read back, so entry 1 is watched instead to show
  // that a refused call changes nothing.
  const int entry = (c.entry >= 0 && c.entry < 16) ? c.entry : 1;
  const Rgb before = video.shown_colour(entry);
  EXPECT_EQ(video.remap_palette(c.entry, c.colour), c.changes);
  EXPECT_EQ(video.shown_colour(entry), c.changes ? c.shown : before);
}

// Red is the low byte, then green, then blue, each from 0 to 63. They scale to 0 to 255 as (v *
// 255 + 31) / 63, so green 32 gives 8191 / 63 = 130. A bit outside 0x3F3F3F, an entry outside 0 to
// 15 or a mode other than 18 is refused.
INSTANTIATE_TEST_SUITE_P(
    Colours, Remap,
    testing::Values(RemapCase{18, 1, 0x003F2001, true, {4, 130, 255}},  // red 1, green 32, blue 63
                    RemapCase{18, 0, 0x00000000, true, black}, RemapCase{18, 15, 0x003F3F3F, true, white},
                    RemapCase{18, 2, 0x0000001F, true, {125, 0, 0}},  // (31*255+31)/63 = 125.97
                    RemapCase{18, 16, 0x00010101, false, {}}, RemapCase{18, -1, 0x00010101, false, {}},
                    RemapCase{18, 3, 0x00000040, false, {}}, RemapCase{18, 3, 0x00004000, false, {}},
                    RemapCase{18, 3, 0x00400000, false, {}}, RemapCase{18, 3, 0x01000000, false, {}},
                    RemapCase{18, 3, -1, false, {}}, RemapCase{16, 3, 0x00010101, false, {}}));

// Presentations redraw only when changes() moves: every change to what the
// adapter shows must move it, and a pixel off the screen must not.
TEST(VideoAdapter, ChangesCountWhatTheScreenShows) {
  VideoAdapter video;
  uint64_t before = video.changes();
  // Each call also takes the current count as the new starting point, so a check covers only the
  // steps since the previous check.
  const auto moved = [&] {
    const bool moved = video.changes() != before;
    before = video.changes();
    return moved;
  };
  video.set_mode(18);
  EXPECT_TRUE(moved());
  video.set_pixel(5, 30);
  EXPECT_TRUE(moved());
  video.set_pixel(-1, 400);
  video.set_pixel(640, 0);
  EXPECT_FALSE(moved());
  EXPECT_TRUE(video.remap_palette(3, 0x00010203));
  EXPECT_TRUE(moved());
  EXPECT_FALSE(video.remap_palette(16, 0));
  EXPECT_FALSE(moved());
  video.set_mode(4);
  EXPECT_TRUE(moved());
  EXPECT_TRUE(video.select_cga_palette(2));
  EXPECT_TRUE(moved());
  // This changes only the colour of later drawing and nothing already on the screen, so the count
  // stays put.
  video.set_colour(2);
  EXPECT_FALSE(moved());
}

}  // namespace
