/*
 * Checks the geometry between an emulated screen and its window, where a picture is shown at 4:3
 * whatever its pixel counts. fit_picture places the picture in the window, frame_position goes the
 * other way from a window pixel to the screen pixel shown there, and initial_window_size picks the
 * first window's size. The first two must agree on the same rectangle, so both are tried with the
 * same window sizes, such as 1300 x 1000.
 */
#include "pc/window/picture_fit.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(PictureFit, PlacesTheScreenAtFourByThree) {
  const struct {
    const char* what;
    Size screen, window;
    // Position, then size, centred in the window. At 1000 x 700 the height limits: 700 · 4/3 gives
    // 933 across, and (1000 - 933) / 2 leaves 33 at the left.
    Rect rect;
    // False where both axes enlarge by whole numbers, as with 320 x 200 at 5 x 6. True for an
    // uneven scale, as 4 x 4.8 is.
    bool smooth;
    // For the smooth cases, the whole part of each axis's enlargement and at least 1: 640 x 350
    // shown at 1280 x 960 is 2 by 2.74, so 2 and 2. The unsmoothed cases expect 1 and 1.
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
  // Zero and negative sizes on either side must come back as a rectangle of width 0, the one field
  // checked here.
  const struct {
    Size screen, window;
  } cases[] = {{{640, 480}, {0, 0}}, {{640, 480}, {0, 300}}, {{0, 0}, {640, 480}}, {{640, 480}, {-5, 480}}};
  for (const auto& c : cases) EXPECT_EQ(fit_picture(c.screen, c.window).rect.w, 0);
}

TEST(PictureFit, FirstWindowIsTheLargestWholeScaleThatFits) {
  // The frame is the total taken by the window's decorations and comes off the usable area first;
  // the result is the size without them. A height of 1024 - 64 = 960 just holds 2 x 480, and 65
  // drops it to 1x. Both axes must fit: 3840 x 2160 has width for 6x but height for 4x. With no
  // room left, or less than none, 64 x 48 is the floor.
  const struct {
    Size usable, frame, window;
  } cases[] = {
      {{1280, 1024}, {0, 0}, {1280, 960}},
      {{1280, 960}, {0, 0}, {1280, 960}},  // exactly
      {{1279, 1024}, {0, 0}, {640, 480}},
      {{1280, 959}, {0, 0}, {640, 480}},
      {{1920, 1080}, {0, 0}, {1280, 960}},
      {{1920, 1440}, {0, 0}, {1920, 1440}},
      {{3840, 2160}, {0, 0}, {2560, 1920}},
      {{800, 600}, {0, 0}, {640, 480}},
      {{640, 480}, {0, 0}, {640, 480}},
      {{1280, 1024}, {0, 64}, {1280, 960}},   // a title bar that just fits
      {{1280, 1024}, {0, 65}, {640, 480}},    // one pixel too tall for 2x
      {{1284, 1024}, {4, 30}, {1280, 960}},   // borders and title bar beside it
      {{1283, 1024}, {4, 30}, {640, 480}},    // the side borders one pixel too wide
      {{600, 400}, {0, 0}, {533, 400}},       // not even 640 x 480: the largest 4:3 there
      {{0, 0}, {0, 0}, {64, 48}},
      {{100, 100}, {200, 200}, {64, 48}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(initial_window_size(c.usable, c.frame), c.window)
        << c.usable.w << "x" << c.usable.h << " less " << c.frame.w << "x" << c.frame.h;
}

TEST(PictureFit, WindowPixelsMapToTheScreenPixelShownThere) {
  const struct {
    const char* what;
    Size screen, window;
    Point at;
    // nullopt for the bars, for points outside the window, and when window or screen is empty.
    std::optional<Point> shown;
  } cases[] = {
      {"VGA doubled, top left", {640, 480}, {1280, 960}, {0, 0}, Point{0, 0}},
      {"VGA doubled, same block", {640, 480}, {1280, 960}, {1, 1}, Point{0, 0}},
      {"VGA doubled, next block", {640, 480}, {1280, 960}, {2, 3}, Point{1, 1}},
      {"VGA doubled, bottom right", {640, 480}, {1280, 960}, {1279, 959}, Point{639, 479}},
      {"letterboxed: left bar", {640, 480}, {1300, 1000}, {9, 500}, std::nullopt},
      {"letterboxed: first pixel", {640, 480}, {1300, 1000}, {10, 20}, Point{0, 0}},
      {"letterboxed: last pixel", {640, 480}, {1300, 1000}, {1289, 979}, Point{639, 479}},
      {"letterboxed: right bar", {640, 480}, {1300, 1000}, {1290, 500}, std::nullopt},
      {"letterboxed: top bar", {640, 480}, {1300, 1000}, {500, 19}, std::nullopt},
      {"letterboxed: bottom bar", {640, 480}, {1300, 1000}, {500, 980}, std::nullopt},
      {"Hercules at 640x480, top left", {720, 348}, {640, 480}, {0, 0}, Point{0, 0}},
      {"Hercules at 640x480, centre", {720, 348}, {640, 480}, {320, 240}, Point{360, 174}},
      {"Hercules at 640x480, bottom right", {720, 348}, {640, 480}, {639, 479}, Point{719, 347}},
      {"Hercules doubled window, bottom right", {720, 348}, {1280, 960}, {1279, 959}, Point{719, 347}},
      {"EGA 640x350 at 4:3, last row", {640, 350}, {1280, 960}, {0, 959}, Point{0, 349}},
      {"EGA at 4:3, a window line mostly on the next row", {640, 350}, {1280, 960}, {0, 8}, Point{0, 3}},
      {"EGA in a wide window: bar", {640, 350}, {1920, 960}, {319, 0}, std::nullopt},
      {"EGA in a wide window: first", {640, 350}, {1920, 960}, {320, 0}, Point{0, 0}},
      {"EGA in a wide window: last", {640, 350}, {1920, 960}, {1599, 959}, Point{639, 349}},
      {"EGA in a wide window: bar after", {640, 350}, {1920, 960}, {1600, 0}, std::nullopt},
      {"left of the window", {640, 480}, {640, 480}, {-1, 0}, std::nullopt},
      {"no room", {640, 480}, {0, 0}, {0, 0}, std::nullopt},
      {"nothing shown yet", {0, 0}, {640, 480}, {10, 10}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_position(c.screen, c.window, c.at), c.shown) << c.what;
}

}  // namespace
