/*
 * Checks the geometry of the window: where a screen of a given mode lies in it at 4:3, how it is
 * scaled, and how large the first window is. Pixels of the old modes are often not square, so the
 * two directions scale separately.
 */
#include "pc/window/picture_fit.h"

#include <gtest/gtest.h>

namespace {

// In 1300 x 1000, doubling nearly fills the window and leaves margins of 10 and 20. In 1000 x 700
// the height limits the width to 933, so scaling is smooth. The prescale is the whole part of each
// scale, at least 1: 320 x 200 in 1280 x 960 has 4 and 4.8, giving 4 and 4.
TEST(PictureFit, PlacesTheScreenAtFourByThree) {
  const struct {
    const char* what;
    Size screen, window;
    Rect rect;
    bool smooth;
    int prescale_x, prescale_y;
  } cases[] = {
      {"VGA at its own size", {640, 480}, {640, 480}, {0, 0, 640, 480}, false, 1, 1},
      {"VGA doubled", {640, 480}, {1280, 960}, {0, 0, 1280, 960}, false, 1, 1},
      {"VGA doubled, window a little larger", {640, 480}, {1300, 1000}, {10, 20, 1280, 960}, false, 1, 1},
      {"VGA where no whole scale nearly fills", {640, 480}, {1000, 700}, {33, 0, 933, 700}, true, 1, 1},
      {"CGA 320x200 at 5x6 is exactly 4:3", {320, 200}, {1600, 1200}, {0, 0, 1600, 1200}, false, 1, 1},
      {"CGA 320x200 in a 2x window", {320, 200}, {1280, 960}, {0, 0, 1280, 960}, true, 4, 4},
      {"EGA 640x350 stretched to 4:3", {640, 350}, {1280, 960}, {0, 0, 1280, 960}, true, 2, 2},
      {"Hercules 720x348 narrowed and heightened", {720, 348}, {640, 480}, {0, 0, 640, 480}, true, 1, 1},
      {"text 640x400 in a wide window", {640, 400}, {1920, 960}, {320, 0, 1280, 960}, true, 2, 2},
      {"tall window: 1x would leave a fifth empty", {640, 480}, {800, 1200}, {0, 300, 800, 600}, true, 1, 1},
      {"smaller than the screen", {640, 480}, {320, 200}, {27, 0, 266, 200}, true, 1, 1},
  };
  for (const auto& c : cases) {
    PictureFit fit = fit_picture(c.screen, c.window);
    EXPECT_EQ(fit.rect, c.rect) << c.what;
    EXPECT_EQ(fit.smooth, c.smooth) << c.what;
    EXPECT_EQ(fit.prescale_x, c.prescale_x) << c.what;
    EXPECT_EQ(fit.prescale_y, c.prescale_y) << c.what;
  }
}

TEST(PictureFit, NoRoomOrNoScreenGivesNothingToDraw) {
  const struct {
    Size screen, window;
  } cases[] = {{{640, 480}, {0, 0}}, {{640, 480}, {0, 300}}, {{0, 0}, {640, 480}}, {{640, 480}, {-5, 480}}};
  // Only the width is checked: 0 is the sign that there is nothing to draw.
  for (const auto& c : cases) EXPECT_EQ(fit_picture(c.screen, c.window).rect.w, 0);
}

TEST(PictureFit, FirstWindowFitsTheDesktop) {
  // The window is the largest whole multiple of 640 x 480 within 90% of the desktop: 1920 x 1080
  // leaves 1728 x 972, so twice fits. An unknown desktop of 0 x 0 still gives 64 x 48.
  const struct {
    Size desktop, window;
  } cases[] = {
      {{1920, 1080}, {1280, 960}},
      {{1280, 1024}, {640, 480}},
      {{3840, 2160}, {2560, 1920}},
      {{800, 600}, {640, 480}},
      {{640, 480}, {576, 432}},  // not even 640 x 480 fits: the largest 4:3 within 90%
      {{0, 0}, {64, 48}},
  };
  for (const auto& c : cases) EXPECT_EQ(initial_window_size(c.desktop), c.window) << c.desktop.w << "x" << c.desktop.h;
}

}  // namespace
