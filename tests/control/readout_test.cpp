// The readout of the run that titles show: its stages as they happen, and the
// cross-hair's point, which must be exactly the centre End then stores.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/arith.h"
#include "control/program_progress.h"
#include "control/setup_dialogue.h"
#include "control/view_loop.h"
#include "control/view_readout.h"
#include "fractal/render_view.h"
#include "program/control_pattern_source.h"
#include "program/program_session.h"

namespace {

const std::string program = arith_is_extended ? "cplane" : "cplane-sw";

struct Mode {
  DisplayMode mode;
  int16_t width, height;
  int16_t colour_table;
};
const Mode modes[] = {{4, 320, 200, 5},  {13, 320, 200, 7}, {14, 640, 200, 8}, {16, 640, 350, 9},
                      {18, 640, 480, 0}, {20, 720, 348, 3}, {21, 360, 174, 4}};

void set_view(const Mode& m, PlaneKind plane) {
  view_state.display_mode = m.mode;
  view_state.width = m.width;
  view_state.height = m.height;
  view_state.colour_table = m.colour_table;
  view_state.xor_mask = m.mode == 4 ? 3 : 15;
  view_state.plane = plane;
  view_state.iterations = 8;
  view_state.zr = 0.125f, view_state.zi = -0.3f, view_state.cr = 0.7f, view_state.ci = -0.45f;
  view_state.range = 3.1f;
}

std::string repeat(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

// The two reals after " at " in a readout.
std::pair<float, float> point_in(const std::string& readout) {
  const size_t at = readout.rfind(" at ");
  if (at == std::string::npos) return {-1, -1};
  char* end = nullptr;
  const float h = std::strtof(readout.c_str() + at + 4, &end);
  return {h, std::strtof(end, nullptr)};
}

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

struct Position {
  std::string moves;  // after the Up that opens the cross-hair
};
const Position positions[] = {
    {""},                                            // the centre
    {repeat("Up", 3) + repeat("Right", 7)},          // odd steps: half pixels in mode 21
    {repeat("Down", 11) + repeat("Left", 30)},
    {repeat("Up", 400) + repeat("Left", 400)},       // held at the top left corner
    {repeat("Down", 400) + repeat("Right", 800)},    // held at the bottom right corner
};

// For every mode, both planes and several positions: the point the title shows
// just before End reads back as exactly the parameters End stores.
TEST(Readout, CrossHairPointIsTheCentreEndStores) {
  for (const Mode& m : modes)
    for (PlaneKind plane : {plane_mandelbrot, plane_julia})
      for (const Position& p : positions) {
        auto pc = hooked_program_session("Up " + p.moves + "End \"0.5\\n\" End");
        set_view(m, plane);
        PatternSource source;
        std::string before_end;
        const size_t end_key = pc.events_in_script() - 6;  // End, "0.5", Enter, End follow
        pc.set_probe([&](size_t event) {
          if (event == end_key) before_end = pc.statuses().back();
        });
        ASSERT_EQ(pc.run(run_view_loop), 0);
        const std::string what = std::to_string(m.mode) + " plane " + std::to_string(plane) + " " + before_end;
        ASSERT_NE(before_end.find(" cross-hair row "), std::string::npos) << what;
        const auto [h, v] = point_in(before_end);
        const bool julia = plane == plane_julia;
        EXPECT_EQ(bits(h), bits(julia ? view_state.zr : view_state.cr)) << what;
        EXPECT_EQ(bits(v), bits(julia ? view_state.zi : view_state.ci)) << what;
        // The fixed pair is untouched, and the next view's readout is centred there.
        EXPECT_EQ(julia ? view_state.cr : view_state.zr, julia ? 0.7f : 0.125f);
        EXPECT_NE(pc.statuses().back().find("centre " + before_end.substr(before_end.rfind(" at ") + 4)),
                  std::string::npos)
            << pc.statuses().back();
      }
}

// The cross-hair's position in the readout follows the keys, on the mode's grid.
TEST(Readout, CrossHairPositionFollowsTheKeysOnItsGrid) {
  struct Case {
    Mode mode;
    std::string moves;
    const char* position;
  };
  const Case cases[] = {
      {modes[1], "Down Right Right", "cross-hair row 101 col 162 at "},
      {modes[5], repeat("Up", 200), "cross-hair row 0 col 360 at "},
      {modes[6], "Down Left", "cross-hair row 175 col 359 at "},  // the dots of mode 21
      {modes[6], repeat("Right", 400), "cross-hair row 174 col 719 at "},
  };
  for (const Case& c : cases) {
    auto pc = hooked_program_session("Up " + c.moves + " End \"1\\n\" End");
    set_view(c.mode, plane_mandelbrot);
    PatternSource source;
    std::string before_end;
    pc.set_probe([&](size_t event) {
      if (event == pc.events_in_script() - 4) before_end = pc.statuses().back();
    });
    ASSERT_EQ(pc.run(run_view_loop), 0);
    EXPECT_NE(before_end.find(c.position), std::string::npos) << before_end;
  }
}

TEST(Readout, NamesEachModeByItsAdapterAndSize) {
  const char* const names[] = {"CGA 320x200", "EGA 320x200", "EGA 640x200", "EGA 640x350",
                               "VGA 640x480", "Hercules 720x348", "Hercules 360x174"};
  for (size_t i = 0; i < std::size(modes); ++i) {
    auto pc = hooked_program_session();
    set_view(modes[i], plane_julia);
    view_stage = ViewStage::waiting;
    view_state.row = view_state.height;
    EXPECT_EQ(view_readout(), program + " · " + names[i] +
                                  " · 8 iterations · Julia · centre 0.125 -0.3 · range 3.1 · done");
  }
}

// A whole run: the dialogue, the rows as they are drawn, the finished picture,
// the cross-hair, the range prompt, a picture stopped early.
TEST(Readout, ShowsEachStageOfTheRun) {
  auto pc = hooked_program_session("F7 F2 F2 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" Up Right End \"2\\n\" +S End");
  PatternSource source;
  ASSERT_EQ(pc.run([] {
    view_state.arith_switch = '1';
    run_setup_dialogue();
    run_view_loop();
  }), 0);
  const std::vector<std::string>& seen = pc.statuses();
  const std::string head = program + " fixed point · ";
  const std::string view = head + "VGA 640x480 · 64 iterations · Mandelbrot · centre -0.5 0 · range 3 · ";
  const auto shown = [&](const std::string& line) {
    for (const std::string& s : seen)
      if (s == line) return true;
    return false;
  };
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), head + "setup");
  EXPECT_TRUE(shown(view + "drawing row 1 of 480"));
  EXPECT_TRUE(shown(view + "drawing row 480 of 480"));
  EXPECT_FALSE(shown(view + "drawing row 481 of 480"));
  EXPECT_TRUE(shown(view + "done"));
  EXPECT_TRUE(shown(view + "cross-hair row 240 col 320 at -0.5 0"));
  const std::string h = "-0.4953125";  // float(float(3 / 640) - 0.5), shortest
  EXPECT_TRUE(shown(view + "cross-hair row 240 col 321 at " + h + " 0"));
  const std::string moved = head + "VGA 640x480 · 64 iterations · Mandelbrot · centre " + h + " 0 · range ";
  EXPECT_TRUE(shown(moved + "3 · new range?"));
  const std::string next = moved + "2 · ";
  EXPECT_TRUE(shown(next + "drawing row 1 of 480"));
  EXPECT_FALSE(shown(next + "drawing row 2 of 480"));  // S stops after the first row
  EXPECT_EQ(seen.back(), next + "stopped");
}

// The PC adds the last print's name once a print was made.
TEST(Readout, NamesTheLastPrint) {
  auto pc = hooked_program_session("F4 F1 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" F12 F1 End");
  PatternSource source;
  ASSERT_EQ(pc.run([] {
    run_setup_dialogue();
    run_view_loop();
  }), 0);
  const std::string& last = pc.statuses().back();
  EXPECT_NE(last.find(" · last print screen-001.png"), std::string::npos) << last;
}

}  // namespace
