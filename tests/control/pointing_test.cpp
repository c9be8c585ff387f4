// Pointing at the picture: the keys a click stands for, from where the keys
// already typed leave the program, and clicks that re-centre exactly as the
// same arrow presses and End do.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "control/pointing.h"
#include "control/program_entry.h"
#include "control/program_progress.h"
#include "control/view_loop.h"
#include "program/control_pattern_source.h"
#include "program/program_session.h"
#include "select/crosshair_state.h"
#include "start/program_hooks.h"

namespace {

constexpr uint8_t U = key::up, D = key::down, L = key::left, R = key::right, E = key::end;

std::vector<uint8_t> keys(std::initializer_list<std::pair<uint8_t, int>> runs) {
  std::vector<uint8_t> out;
  for (const auto& [code, count] : runs) out.insert(out.end(), static_cast<size_t>(count), code);
  return out;
}

// The state a click meets: the wait after a picture in a display mode, or the
// cross-hair shown at (row, col), or another stage.
struct Meets {
  DisplayMode mode;
  int16_t width, height;
  ViewStage view;
  SelectionStage selection;
  int16_t row = 0, col = 0;  // while tracking
};

void meet(const Meets& m) {
  reset_program_state();
  view_state.display_mode = m.mode;
  view_state.width = m.width;
  view_state.height = m.height;
  view_stage = m.view;
  selection_progress.stage = m.selection;
  selection_progress.cross = centred_cross_hair();
  selection_progress.cross.row = m.row;
  selection_progress.cross.col = m.col;
}

const Meets wait13{13, 320, 200, ViewStage::waiting, SelectionStage::idle};
const Meets wait21{21, 360, 174, ViewStage::waiting, SelectionStage::idle};
const Meets wait20{20, 720, 348, ViewStage::waiting, SelectionStage::idle};
const Meets corner13{13, 320, 200, ViewStage::waiting, SelectionStage::tracking, 0, 0};
const Meets tracking18{18, 640, 480, ViewStage::waiting, SelectionStage::tracking, 10, 600};

struct ClickCase {
  const char* what;
  Meets meets;
  std::vector<uint8_t> waiting;  // as read_key returns them
  int x, y;
  bool take;
  std::vector<uint8_t> want;
};

class Click : public testing::TestWithParam<ClickCase> {};

TEST_P(Click, StandsForTheKeysThatGoThere) {
  const ClickCase& c = GetParam();
  meet(c.meets);
  EXPECT_EQ(keys_for_click(c.waiting, c.x, c.y, c.take), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Click,
    testing::Values(
        // At the wait: an arrow opens the cross-hair at the centre (100, 160), then the moves.
        ClickCase{"up left", wait13, {}, 150, 95, false, keys({{R, 1}, {U, 5}, {L, 10}})},
        ClickCase{"down right, taken", wait13, {}, 170, 101, true, keys({{R, 1}, {D, 1}, {R, 10}, {E, 1}})},
        ClickCase{"at the centre", wait13, {}, 160, 100, false, keys({{R, 1}})},
        ClickCase{"held to the grid", wait13, {}, -5, 1000, false, keys({{R, 1}, {D, 99}, {L, 160}})},
        ClickCase{"last pixel", wait13, {}, 319, 199, false, keys({{R, 1}, {D, 99}, {R, 159}})},
        // Mode 21: the grid is the adapter's dots, centre (174, 360).
        ClickCase{"mode 21 dots", wait21, {}, 719, 0, false, keys({{R, 1}, {U, 174}, {R, 359}})},
        ClickCase{"mode 21 held", wait21, {}, 800, 400, false, keys({{R, 1}, {D, 173}, {R, 359}})},
        ClickCase{"mode 20", wait20, {}, 361, 173, false, keys({{R, 1}, {U, 1}, {R, 1}})},
        // Keys already typed count first.
        ClickCase{"an arrow waiting opens it", wait13, {0, U}, 161, 100, false, keys({{R, 1}})},
        ClickCase{"arrows waiting move it", wait13, {0, U, 0, U, 0, L}, 160, 100, false, keys({{D, 1}, {R, 1}})},
        ClickCase{"a lone prefix is not yet a key", wait13, {0}, 160, 101, false, keys({{R, 1}, {D, 1}})},
        ClickCase{"ordinary keys are ignored", wait13, {'a', 13}, 160, 99, false, keys({{R, 1}, {U, 1}})},
        ClickCase{"End waiting ends the program", wait13, {0, E}, 10, 10, true, {}},
        ClickCase{"another key draws again", wait13, {0, key::f1}, 10, 10, false, {}},
        ClickCase{"End taken while tracking", tracking18, {0, E}, 10, 10, false, {}},
        ClickCase{"other keys leave the cross-hair", tracking18, {0, key::f1, 0, 71}, 600, 11, false, keys({{D, 1}})},
        // While tracking: from where the cross-hair stands, held at the edges.
        ClickCase{"from where it stands", tracking18, {}, 590, 12, true, keys({{D, 2}, {L, 10}, {E, 1}})},
        ClickCase{"held at the corner", corner13, {0, U, 0, L}, 1, 1, false, keys({{D, 1}, {R, 1}})},
        ClickCase{"a take where it stands is End", tracking18, {}, 600, 10, true, keys({{E, 1}})},
        // Elsewhere nothing.
        ClickCase{"dialogue", Meets{13, 320, 200, ViewStage::dialogue, SelectionStage::idle}, {}, 5, 5, true, {}},
        ClickCase{"drawing", Meets{13, 320, 200, ViewStage::drawing, SelectionStage::idle}, {}, 5, 5, true, {}},
        ClickCase{"range prompt", Meets{13, 320, 200, ViewStage::waiting, SelectionStage::reading_range},
                  {}, 5, 5, true, {}}),
    [](const testing::TestParamInfo<ClickCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The hook itself, as a presentation's click reaches it: its keys go after
// those buffered, as extended keys; buffered print keys do not count.
TEST(PointerHook, AppendsItsKeysAfterTheKeysBuffered) {
  struct Case {
    std::deque<KeyWord> buffered;
    PointerClick click;
    std::deque<KeyWord> want;
  };
  const KeyWord up = extended_key(U), right = extended_key(R), end = extended_key(E), f12 = extended_key(134);
  const Case cases[] = {
      {{}, {161, 100, false}, {right, right}},
      {{up}, {161, 100, false}, {up, right}},
      {{'a', f12}, {160, 100, true}, {'a', f12, right, end}},
      {{f12, up}, {160, 100, false}, {f12, up}},
      {{end}, {0, 0, true}, {end}},
  };
  const PcHooks hooks = program_hooks();
  for (const Case& c : cases) {
    meet(wait13);
    std::deque<KeyWord> keys = c.buffered;
    hooks.pointer(c.click, keys);
    EXPECT_EQ(keys, c.want);
  }
}

std::string repeat(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

// The arrows from the centre (row0, col0) of the grid to (row, col).
std::string arrows(int row0, int col0, int row, int col) {
  return repeat(row < row0 ? "Up" : "Down", std::abs(row - row0)) +
         repeat(col < col0 ? "Left" : "Right", std::abs(col - col0));
}

struct ProgramRun {
  ViewState state;
  ShownFrame next_view;  // the frame at the wait after the next view
  int status;
};

// Runs the whole program on `script`: the dialogue's keys, then `rest`.
ProgramRun run_program(const std::string& dialogue, const std::string& rest) {
  auto pc = hooked_program_session(dialogue + " " + rest);
  ProgramRun run{};
  pc.set_probe([&](size_t event) {
    if (event + 1 == pc.events_in_script()) run.next_view = shown_frame(pc.pc());
  });
  run.status = pc.run(program_entry);
  run.state = view_state;
  return run;
}

void expect_same_run(const ProgramRun& got, const ProgramRun& want, const std::string& what) {
  EXPECT_EQ(got.status, 0) << what;
  EXPECT_EQ(want.status, 0) << what;
  const float ViewState::*fields[] = {&ViewState::zr, &ViewState::zi, &ViewState::cr, &ViewState::ci,
                                      &ViewState::range, &ViewState::step};
  for (const auto field : fields)
    EXPECT_EQ(std::bit_cast<uint32_t>(got.state.*field), std::bit_cast<uint32_t>(want.state.*field)) << what;
  EXPECT_FALSE(want.next_view.pixels.empty()) << what;
  EXPECT_TRUE(got.next_view == want.next_view) << what;
}

struct PointCase {
  const char* dialogue;  // up to the range answer
  int centre_row, centre_col;  // of the cross-hair's grid
  int row, col;                // the point clicked
};

class PointAndTake : public testing::TestWithParam<PointCase> {};

// A click then a double click's second click re-centre exactly as the arrows
// and End do; clicks on the dialogue and the range prompt give no keys; a
// click typed with an arrow that opens the cross-hair counts from the centre.
// The clicks reach the pointer hook as the window's would: reported by the
// presentation at a wait, after the keys typed there.
TEST_P(PointAndTake, RecentresAsTheArrowsAndEndDo) {
  const PointCase& c = GetParam();
  const std::string at = std::to_string(c.col) + "," + std::to_string(c.row);
  const ProgramRun by_keys = run_program(c.dialogue, "Up " + arrows(c.centre_row, c.centre_col, c.row, c.col) +
                                                  "End \"0.5\\n\" End");
  const std::string what = std::string(c.dialogue) + " at " + at;
  expect_same_run(run_program(std::string("click:1,1 ") + c.dialogue,
                              "click:" + at + " take:" + at + " click:2,2 \"0.5\\n\" End"),
                  by_keys, what + " (click, double click)");
  expect_same_run(run_program(c.dialogue, "take:" + at + " \"0.5\\n\" End"), by_keys, what + " (take only)");
  expect_same_run(run_program(c.dialogue, "Down&click:" + at + " take:" + at + " \"0.5\\n\" End"), by_keys,
                  what + " (with an arrow typed)");
  // A print key typed with the click is the PC's own: it prints and the click counts from the wait.
  expect_same_run(run_program(c.dialogue, "F12&click:" + at + " End \"0.5\\n\" End"), by_keys,
                  what + " (with a print key typed)");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointAndTake,
    testing::Values(PointCase{"F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\"", 100, 160, 70, 230},
                    PointCase{"F2 F1 F1 F2 \"0\\n0\\n-0.4\\n0.6\\n3\\n\"", 174, 360, 101, 555},
                    PointCase{"F7 F3 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\"", 240, 320, 479, 0},
                    PointCase{"F1 F2 F1 F2 \"0\\n0\\n-0.12\\n0.75\\n3\\n\"", 174, 360, 3, 700}));

// A click while the picture is being drawn gives no keys: one view is drawn
// whole, and End at the wait after it ends the program.
TEST(PointAndTake, AClickWhileDrawingGivesNoKeys) {
  auto pc = hooked_program_session("F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\" +take:10,10 End");
  PatternSource source;
  EXPECT_EQ(pc.run(program_entry), 0);
  EXPECT_EQ(source.views.size(), 1u);
  EXPECT_EQ(view_state.row, view_state.height);
  EXPECT_EQ(view_state.cr, -0.6f);
  EXPECT_EQ(view_state.ci, 0.1f);
}

// The range a wheel step types: halved or doubled with its sign, and no zoom
// where the result would be 0 or beyond the float range.
TEST(ZoomedRange, HalvesOrDoublesWithinTheFloatRange) {
  constexpr float least = std::numeric_limits<float>::denorm_min(), largest = std::numeric_limits<float>::max();
  struct Case {
    float range;
    bool zoom_in;
    std::optional<float> want;
  };
  const Case cases[] = {
      {3.0f, true, 1.5f},
      {3.0f, false, 6.0f},
      {-3.0f, true, -1.5f},  // a negative range keeps its sign (the picture mirrored)
      {-3.0f, false, -6.0f},
      {0.0f, true, std::nullopt},
      {0.0f, false, std::nullopt},
      {least, true, std::nullopt},  // half of it rounds to 0
      {-least, true, std::nullopt},
      {least, false, 2 * least},
      {3 * least, true, 2 * least},  // 1.5 of the least rounds to even
      {largest / 2, false, largest},
      {std::nextafter(largest / 2, largest), false, std::nullopt},
      {largest, false, std::nullopt},
      {-largest, false, std::nullopt},
      {largest, true, largest / 2},
  };
  for (const Case& c : cases) {
    const std::optional<float> got = zoomed_range(c.range, c.zoom_in);
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.range << (c.zoom_in ? " in" : " out");
    if (got && c.want) {
      EXPECT_EQ(std::bit_cast<uint32_t>(*got), std::bit_cast<uint32_t>(*c.want)) << c.range;
    }
  }
}

// The wheel through the hook, as a presentation's step reaches it: the keys of
// a double click there, then the new range typed in its shortest form that
// reads back as the value, and Enter; nothing where a click means nothing, where
// the range cannot zoom, or while an earlier step's keys wait.
TEST(PointerHook, AWheelStepTypesTheZoom) {
  constexpr float least = std::numeric_limits<float>::denorm_min();
  const KeyWord up = extended_key(U), down = extended_key(D), left = extended_key(L), right = extended_key(R),
                end = extended_key(E);
  const auto typed = [](const std::string& text) {
    std::deque<KeyWord> keys(text.begin(), text.end());
    keys.push_back(13);
    return keys;
  };
  const auto joined = [](std::deque<KeyWord> a, const std::deque<KeyWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    Meets meets;
    float range;
    std::deque<KeyWord> buffered;
    PointerClick step;
    std::deque<KeyWord> want;
  };
  const WheelStep in = WheelStep::up, out = WheelStep::down;
  const Case cases[] = {
      {"at the centre, in", wait13, 3.0f, {}, {160, 100, false, in}, joined({right, end}, typed("1.5"))},
      {"at the centre, out", wait13, 3.0f, {}, {160, 100, false, out}, joined({right, end}, typed("6"))},
      {"off the centre", wait13, 2.5f, {}, {159, 102, false, in}, joined({right, down, down, left, end}, typed("1.25"))},
      {"take means nothing", wait13, 0.7f, {}, {160, 100, true, in}, joined({right, end}, typed("0.35"))},
      {"a tenth", wait13, 0.1f, {}, {160, 100, false, in}, joined({right, end}, typed("0.05"))},
      {"negative", wait13, -0.3f, {}, {160, 100, false, out}, joined({right, end}, typed("-0.6"))},
      {"small", wait13, 1e-5f, {}, {160, 100, false, in}, joined({right, end}, typed("5e-06"))},
      {"large", wait13, 1.7e38f, {}, {160, 100, false, out}, joined({right, end}, typed("3.4e+38"))},
      // Below the normal floats a half or a double needs more digits.
      {"a half with more digits", wait13, 7e-39f, {}, {160, 100, false, in}, joined({right, end}, typed("3.500001e-39"))},
      {"a double with more digits", wait13, 1e-38f, {}, {160, 100, false, out},
       joined({right, end}, typed("1.9999999e-38"))},
      {"from the cross-hair", tracking18, 3.0f, {}, {600, 11, false, out}, joined({down, end}, typed("6"))},
      {"after an arrow typed", wait13, 3.0f, {up}, {160, 101, false, in}, joined({up, down, end}, typed("1.5"))},
      {"the least range halved", wait13, least, {}, {160, 100, false, in}, {}},
      {"a range of 0", wait13, 0.0f, {}, {160, 100, false, out}, {}},
      {"doubled beyond the float range", wait13, 3e38f, {}, {160, 100, false, out}, {}},
      {"End waiting", wait13, 3.0f, {end}, {160, 100, false, in}, {end}},
      {"an earlier zoom waiting", wait13, 3.0f, joined({right, end}, typed("1.5")), {10, 10, false, in},
       joined({right, end}, typed("1.5"))},
      {"drawing", Meets{13, 320, 200, ViewStage::drawing, SelectionStage::idle}, 3.0f, {}, {5, 5, false, in}, {}},
      {"range prompt", Meets{13, 320, 200, ViewStage::waiting, SelectionStage::reading_range}, 3.0f, {},
       {5, 5, false, in}, {}},
      {"dialogue", Meets{13, 320, 200, ViewStage::dialogue, SelectionStage::idle}, 3.0f, {}, {5, 5, false, in}, {}},
  };
  const PcHooks hooks = program_hooks();
  for (const Case& c : cases) {
    meet(c.meets);
    view_state.range = c.range;
    std::deque<KeyWord> keys = c.buffered;
    hooks.pointer(c.step, keys);
    EXPECT_EQ(keys, c.want) << c.what;
  }
}

// Two steps reported together: the first is the zoom, the second comes while
// its keys wait and adds none.
TEST(PointerHook, StepsTogetherAreOneZoom) {
  meet(wait13);
  view_state.range = 3.0f;
  const PcHooks hooks = program_hooks();
  std::deque<KeyWord> once, twice;
  hooks.pointer({170, 90, false, WheelStep::up}, once);
  hooks.pointer({170, 90, false, WheelStep::up}, twice);
  hooks.pointer({100, 50, false, WheelStep::down}, twice);
  EXPECT_FALSE(once.empty());
  EXPECT_EQ(twice, once);
}

// A wheel step on the picture does what its keys do: the arrows to the point,
// End and the halved or doubled range typed; a second step at the next
// picture zooms again from there. In fixed point the same.
struct WheelCase {
  const char* dialogue;  // up to the range answer
  int centre_row, centre_col;  // of the cross-hair's grid
  int row, col;                // the point under the pointer
  const char* half;            // the range halved, quartered and doubled, as typed
  const char* quarter;
  const char* twice;
  bool fixed_point = false;
};

class WheelZoom : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelZoom, ZoomsAsTheKeysDo) {
  const WheelCase& c = GetParam();
  const std::string at = std::to_string(c.col) + "," + std::to_string(c.row);
  const std::string to_point = arrows(c.centre_row, c.centre_col, c.row, c.col);
  const auto run = [&](const std::string& rest) {
    auto pc = hooked_program_session(std::string(c.dialogue) + " " + rest);
    ProgramRun result{};
    pc.set_probe([&](size_t event) {
      if (event + 1 == pc.events_in_script()) result.next_view = shown_frame(pc.pc());
    });
    result.status = c.fixed_point ? pc.run(program_entry, {"1"}) : pc.run(program_entry);
    result.state = view_state;
    return result;
  };
  const auto zoom_keys = [&](const char* range) { return "Up " + to_point + "End \"" + range + "\\n\" "; };
  const std::string what = std::string(c.dialogue) + " at " + at;
  expect_same_run(run("wheelup:" + at + " End"), run(zoom_keys(c.half) + "End"), what + " (in)");
  expect_same_run(run("wheeldown:" + at + " End"), run(zoom_keys(c.twice) + "End"), what + " (out)");
  // At the next picture the cross-hair starts from the centre again.
  expect_same_run(run("wheelup:" + at + " wheelup:" + at + " End"), run(zoom_keys(c.half) + zoom_keys(c.quarter) + "End"),
                  what + " (in twice)");
  // With an arrow typed at the same wait the zoom counts from the cross-hair it shows.
  expect_same_run(run("Down&wheelup:" + at + " End"), run(zoom_keys(c.half) + "End"), what + " (with an arrow)");
}

INSTANTIATE_TEST_SUITE_P(
    Table, WheelZoom,
    testing::Values(WheelCase{"F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\"", 100, 160, 70, 230, "1.25", "0.625", "5"},
                    WheelCase{"F2 F1 F1 F2 \"0\\n0\\n-0.4\\n0.6\\n3\\n\"", 174, 360, 101, 555, "1.5", "0.75", "6"},
                    WheelCase{"F7 F3 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\"", 240, 320, 479, 0, "1.5", "0.75", "6"},
                    WheelCase{"F1 F2 F1 F2 \"0\\n0\\n-0.12\\n0.75\\n0.7\\n\"", 174, 360, 3, 700, "0.35", "0.175",
                              "1.4"},
                    WheelCase{"F5 F2 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\"", 100, 320, 10, 20, "1.5", "0.75", "6", true}));

// A wheel step while the picture is drawn, or at the range prompt, gives no
// keys: the view is drawn whole once, and the range is the one typed.
TEST(WheelZoom, AStepWhileDrawingOrAtThePromptGivesNoKeys) {
  {
    auto pc = hooked_program_session("F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\" +wheelup:10,10 End");
    PatternSource source;
    EXPECT_EQ(pc.run(program_entry), 0);
    EXPECT_EQ(source.views.size(), 1u);
    EXPECT_EQ(view_state.range, 2.5f);
  }
  {
    auto pc = hooked_program_session("F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\" Up End wheeldown:10,10 \"2\\n\" End");
    PatternSource source;
    EXPECT_EQ(pc.run(program_entry), 0);
    EXPECT_EQ(source.views.size(), 2u);
    EXPECT_EQ(view_state.range, 2.0f);
    EXPECT_EQ(view_state.cr, -0.6f);
  }
}

}  // namespace
