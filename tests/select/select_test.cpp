// The cross-hair on the emulated PC: the lines it inverts in every display mode,
// how the keys move it, and the new centre and range it gives the next view.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/arith.h"
#include "control/view_loop.h"
#include "program/control_pattern_source.h"
#include "program/program_session.h"
#include "pc/platform.h"
#include "fractal/render_view.h"
#include "select/select_new_centre.h"

namespace {

struct Mode {
  DisplayMode mode;
  int16_t width, height;
  int16_t colour_table;
  uint8_t xor_mask;
};

const Mode cga{4, 320, 200, 5, 3}, ega_low{13, 320, 200, 7, 15}, ega_wide{14, 640, 200, 8, 15},
    ega_high{16, 640, 350, 9, 15}, vga{18, 640, 480, 0, 15}, hercules{20, 720, 348, 3, 15},
    hercules_coarse{21, 360, 174, 4, 15};

void set_view(const Mode& m, PlaneKind plane, float range) {
  view_state.display_mode = m.mode;
  view_state.width = m.width;
  view_state.height = m.height;
  view_state.colour_table = m.colour_table;
  view_state.xor_mask = m.xor_mask;
  view_state.plane = plane;
  view_state.iterations = 8;
  view_state.zr = 0.125f, view_state.zi = -0.3f, view_state.cr = 0.7f, view_state.ci = -0.45f;
  view_state.range = range;
}

// "Up" (which opens the cross-hair), then `moves`, End and a range, End.
std::string selection_keys(const std::string& moves, const std::string& range = "2") {
  return "Up " + moves + " End \"" + range + "\\n\" End";
}
std::string repeat(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

// What the screen holds: the video frame below mode 20, page 0 of the Hercules
// memory in modes 20 and 21.
std::vector<uint8_t> screen_of(Pc& pc) {
  if (is_hercules_mode(view_state.display_mode)) return {pc.hercules.memory(), pc.hercules.memory() + 32768};
  const uint8_t* p = pc.video.pixels();
  return {p, p + pc.video.width() * pc.video.height()};
}

// The screen with the cross-hair's lines at (row, col) of the grid inverted.
std::vector<uint8_t> with_cross(std::vector<uint8_t> screen, const Mode& m, int row, int col) {
  if (is_hercules_mode(m.mode)) {
    for (int y = 0; y < 348; ++y) {
      uint8_t* line = screen.data() + (y / 4) * 90 + (y % 4) * 8192;
      if (y == row)
        for (int b = 0; b < 90; ++b) line[b] ^= 0xFF;
      line[col / 8] ^= static_cast<uint8_t>(0x80 >> (col % 8));
    }
    return screen;
  }
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      if ((y == row) != (x == col)) screen[y * m.width + x] ^= m.xor_mask;
  return screen;
}

struct CrossCase {
  Mode mode;
  std::string moves;
  int row, col;  // where the lines stand when End is pressed
};

class CrossHair : public testing::TestWithParam<CrossCase> {};

// Screens are taken as the program waits for each key: before the first arrow
// (the picture), before the first key of the selection (the cross-hair at the
// centre) and before End (the cross-hair where the moves left it).
TEST_P(CrossHair, InvertsItsLinesAndErasesThemAsTheyMove) {
  const CrossCase& c = GetParam();
  auto pc = program_session(selection_keys(c.moves));
  set_view(c.mode, plane_mandelbrot, 3);
  PatternSource source;
  std::map<size_t, std::vector<uint8_t>> screens;  // by the index of the key waited for
  const size_t end_key = pc.events_in_script() - 4;  // End, "2", Enter, End follow the moves
  pc.set_probe([&](size_t key) {
    if (key == 0 || key == 1 || key == end_key) screens[key] = screen_of(pc.pc());
  });
  EXPECT_EQ(pc.run(run_view_loop), 0);
  ASSERT_EQ(screens.count(0) + screens.count(1) + screens.count(end_key), 3u);
  const bool coarse = c.mode.mode == 21;
  const int start_row = coarse ? 174 : c.mode.height / 2, start_col = coarse ? 360 : c.mode.width / 2;
  EXPECT_TRUE(screens[1] == with_cross(screens[0], c.mode, start_row, start_col));
  EXPECT_TRUE(screens[end_key] == with_cross(screens[0], c.mode, c.row, c.col));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrossHair,
    testing::Values(CrossCase{cga, "Down Right Right", 101, 162}, CrossCase{ega_low, "Up Left", 99, 159},
                    CrossCase{ega_wide, "F1 a Home Up", 99, 320}, CrossCase{ega_high, "", 175, 320},
                    CrossCase{vga, repeat("Up", 10) + repeat("Right", 20), 230, 340},
                    CrossCase{ega_low, repeat("Up", 105) + repeat("Left", 165), 0, 0},
                    CrossCase{ega_low, repeat("Down", 105) + repeat("Right", 165), 199, 319},
                    CrossCase{hercules, "Down Down Left", 176, 359},
                    CrossCase{hercules, repeat("Up", 180) + repeat("Right", 365), 0, 719},
                    CrossCase{hercules_coarse, "Down Right Right Right", 175, 363},
                    CrossCase{hercules_coarse, repeat("Down", 180) + repeat("Left", 365), 347, 0}));

TEST(CrossHairToggles, TheCrossingKeepsItsColourAndEachToggleUndoesItself) {
  for (const Mode& m : {cga, ega_low, vga}) {
    auto pc = program_session("");
    set_view(m, plane_mandelbrot, 3);
    set_video_mode(m.mode);
    for (int16_t y = 0; y < m.height; ++y)
      for (int16_t x = 0; x < m.width; ++x) {
        set_colour(static_cast<int16_t>((x + 3 * y) % (m.mode == 4 ? 4 : 16)));
        set_pixel(x, y);
      }
    const std::vector<uint8_t> picture = screen_of(pc.pc());
    toggle_horizontal_line(7);
    toggle_vertical_line(11);
    EXPECT_TRUE(screen_of(pc.pc()) == with_cross(picture, m, 7, 11)) << m.mode;
    EXPECT_EQ(pc.pc().video.get_pixel(11, 7), picture[7 * m.width + 11]);
    toggle_vertical_line(11);
    toggle_horizontal_line(7);
    EXPECT_TRUE(screen_of(pc.pc()) == picture) << m.mode;
  }
  auto pc = program_session("");
  set_view(cga, plane_mandelbrot, 3);
  set_video_mode(4);
  set_colour(1);
  set_pixel(5, 0);
  toggle_horizontal_line(0);
  EXPECT_EQ(pc.pc().video.get_pixel(5, 0), 2);  // XOR 3
  set_view(vga, plane_mandelbrot, 3);
  set_video_mode(18);
  set_colour(1);
  set_pixel(0, 5);
  toggle_vertical_line(0);
  EXPECT_EQ(pc.pc().video.get_pixel(0, 5), 14);  // XOR 0x0F
}

// The re-centring: the new centre is the renderer's own point for the pixel
// under the crossing (for the first view's geometry), and only the pair that
// spans the screen changes.
struct RecentreCase {
  Mode mode;
  PlaneKind plane;
  std::string moves;
  int row, col;
};

class Recentre : public testing::TestWithParam<RecentreCase> {};

TEST_P(Recentre, MovesTheCentreToThePixelUnderTheCrossing) {
  const RecentreCase& c = GetParam();
  auto pc = program_session(selection_keys(c.moves, "0.75"));
  set_view(c.mode, c.plane, 3);
  const ViewState before = view_state;
  PatternSource source;
  EXPECT_EQ(pc.run(run_view_loop), 0);
  ASSERT_EQ(source.views.size(), 2u);
  const ViewTask& first = source.views[0];
  const bool julia = c.plane == plane_julia;
  const float v = vertical_value(static_cast<int16_t>(c.row), first.centre_row, first.step, first.aspect,
                                 julia ? before.zi : before.ci);
  const float h =
      horizontal_value(static_cast<int16_t>(c.col), first.centre_col, first.step, julia ? before.zr : before.cr);
  EXPECT_EQ(view_state.ci, julia ? before.ci : v);
  EXPECT_EQ(view_state.cr, julia ? before.cr : h);
  EXPECT_EQ(view_state.zi, julia ? v : before.zi);
  EXPECT_EQ(view_state.zr, julia ? h : before.zr);
  EXPECT_EQ(view_state.range, 0.75f);
  EXPECT_EQ(source.views[1].hc, h);
  EXPECT_EQ(source.views[1].vc, v);

  // The report, in text mode, then the range prompt, then a cleared screen.
  char report[512];
  std::snprintf(report, sizeof report,
                "\n\n\n\tThe parameters of the central pixel are:\n\n\t\tZr = %f\n\n\t\tZi = %f\n\n\t\tCr = %f"
                "\n\n\t\tCi = %f\n\n\n\n\tEnter range 0.75\n",
                double(view_state.zr), double(view_state.zi), double(view_state.cr), double(view_state.ci));
  const auto screens = transcript_screens(pc.transcript());
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[1], report);
  EXPECT_EQ(screens[2], "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Recentre,
    testing::Values(RecentreCase{vga, plane_mandelbrot, repeat("Up", 10) + repeat("Right", 20), 230, 340},
                    RecentreCase{vga, plane_julia, repeat("Up", 10) + repeat("Right", 20), 230, 340},
                    RecentreCase{vga, plane_mandelbrot, "", 240, 320},
                    RecentreCase{ega_wide, plane_julia, repeat("Down", 7) + repeat("Left", 300), 107, 20},
                    RecentreCase{ega_low, plane_mandelbrot, repeat("Up", 150) + repeat("Left", 200), 0, 0},
                    RecentreCase{ega_low, plane_julia, repeat("Down", 150) + repeat("Right", 200), 199, 319},
                    RecentreCase{cga, plane_mandelbrot, "Esc x Enter F1 Down", 101, 160},
                    RecentreCase{hercules, plane_julia, repeat("Down", 3) + repeat("Left", 5), 177, 355}));

// Mode 21: a grid step is half a computed pixel, so two presses move the centre
// by exactly one computed row or column. The range makes step a power of two, so
// that step x aspect is the same in every rule.
TEST(RecentreCoarseHercules, TwoPressesMoveTheCentreByOneComputedPixel) {
  for (PlaneKind plane : {plane_mandelbrot, plane_julia}) {
    auto pc = program_session(selection_keys("Down Down Right Right"));
    set_view(hercules_coarse, plane, 360.0f / 1024);
    const ViewState before = view_state;
    PatternSource source;
    EXPECT_EQ(pc.run(run_view_loop), 0);
    const ViewTask& first = source.views.at(0);
    ASSERT_EQ(first.step, 1.0f / 1024);
    const bool julia = plane == plane_julia;
    const float v = vertical_value(88, 87, first.step, first.aspect, julia ? before.zi : before.ci);
    const float h = horizontal_value(181, 180, first.step, julia ? before.zr : before.cr);
    EXPECT_EQ(julia ? view_state.zi : view_state.ci, v);
    EXPECT_EQ(julia ? view_state.zr : view_state.cr, h);
    EXPECT_EQ(julia ? view_state.ci : view_state.zi, julia ? before.ci : before.zi);
    EXPECT_EQ(julia ? view_state.cr : view_state.zr, julia ? before.cr : before.zr);
  }
}

// An odd number of presses in mode 21 lands halfway between computed pixels:
// half a step, formed before it multiplies the offset.
TEST(RecentreCoarseHercules, OnePressMovesHalfAComputedPixel) {
  auto pc = program_session(selection_keys("Up Left Left Left"));
  set_view(hercules_coarse, plane_mandelbrot, 1.1f);
  const ViewState before = view_state;
  PatternSource source;
  EXPECT_EQ(pc.run(run_view_loop), 0);
  const ViewTask& first = source.views.at(0);
  const double half = double(first.step) / 2.0;
  // Both rules agree here: the products are exact in double and in extended.
  EXPECT_EQ(view_state.ci, static_cast<float>(double(before.ci) - (-1 * half) * double(first.aspect)));
  EXPECT_EQ(view_state.cr, static_cast<float>(-3 * half + double(before.cr)));
}

TEST(Recentre, ARangeThatIsNotANumberKeepsTheOldRange) {
  for (const char* answer : {"abc", "-", "."}) {
    auto pc = program_session(selection_keys("Right", answer));
    set_view(vga, plane_mandelbrot, 3);
    PatternSource source;
    EXPECT_EQ(pc.run(run_view_loop), 0);
    ASSERT_EQ(source.views.size(), 2u);
    EXPECT_EQ(view_state.range, 3.0f);
    EXPECT_EQ(source.views[1].step, source.views[0].step);
    EXPECT_EQ(source.views[1].hc, horizontal_value(321, 320, source.views[0].step, 0.7f));
  }
}

}  // namespace
