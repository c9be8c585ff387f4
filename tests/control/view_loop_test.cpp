// The view loop and the program entry on the emulated PC: the set-up before
// every view, the derived geometry, the keys at the wait and the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/arith.h"
#include "control/program_entry.h"
#include "control/view_loop.h"
#include "program/control_pattern_source.h"
#include "program/program_session.h"
#include "display/hercules_driver.h"

namespace {

// What derive_view_geometry must produce for one display mode; width and height are inputs that
// set_view copies into view_state, the rest are expected results.
struct ModeGeometry {
  DisplayMode mode;
  int16_t width, height;
  int16_t centre_col, centre_row;
  // Width over height times 0.8, so 640x480 gives 1.3333 * 0.8 = 1.0666667. Both Hercules sizes
  // have the same proportions and so share one value.
  float aspect;
};

// Tests below pick entries by index, [3] for mode 13 and [6] for mode 18, so keep the order when
// adding a mode.
const ModeGeometry mode_geometries[] = {
    {20, 720, 348, 360, 174, 1.6551725f}, {21, 360, 174, 180, 87, 1.6551725f}, {4, 320, 200, 160, 100, 1.28f},
    {13, 320, 200, 160, 100, 1.28f},      {14, 640, 200, 320, 100, 2.56f},     {16, 640, 350, 320, 175, 1.4628571f},
    {18, 640, 480, 320, 240, 1.0666667f},
};

// Fills only part of the global view_state. Plane parameters, palette choices and the derived
// fields are left alone, so a test that depends on them sets them itself.
void set_view(const ModeGeometry& g) {
  view_state.display_mode = g.mode;
  view_state.width = g.width;
  view_state.height = g.height;
  view_state.iterations = 8;
  view_state.range = 3;
  view_state.colour_table = is_hercules_mode(g.mode) ? 3 : g.mode == 4 ? 5 : 7;
}

// Only the step may depend on the range; aspect and centre must come out the same for tiny, huge
// and negative ranges.
TEST(ViewGeometry, FollowsTheModeWhateverTheRange) {
  const float ranges[] = {3.0f, 0.1f, 1e-5f, 2.5e6f, -4.0f};
  for (const ModeGeometry& g : mode_geometries) {
    for (float range : ranges) {
      auto pc = program_session("");
      set_view(g);
      view_state.range = range;
      // Four different values, so that a mixed-up copy into the cur_ fields shows.
      view_state.zr = 0.5f, view_state.zi = -0.25f, view_state.cr = 1.5f, view_state.ci = -2.0f;
      derive_view_geometry();
      // The quotient is formed in the wide type of the build's arithmetic and rounded to float
      // once, at the end. The comparison is exact, so the expectation has to round the same way.
      const float step = arith_is_extended ? static_cast<float>(static_cast<long double>(range) / g.width)
                                           : static_cast<float>(static_cast<double>(range) / g.width);
      EXPECT_EQ(view_state.step, step) << g.mode << " " << range;
      EXPECT_EQ(view_state.aspect, g.aspect) << g.mode;
      EXPECT_EQ(view_state.centre_col, g.centre_col) << g.mode;
      EXPECT_EQ(view_state.centre_row, g.centre_row) << g.mode;
      EXPECT_EQ(view_state.cur_zr, 0.5f);
      EXPECT_EQ(view_state.cur_zi, -0.25f);
      EXPECT_EQ(view_state.cur_cr, 1.5f);
      EXPECT_EQ(view_state.cur_ci, -2.0f);
    }
  }
  // A literal check of 3 / 640, independent of the formula used for the expectation above.
  auto pc = program_session("");
  view_state.width = 640;
  view_state.range = 3;
  derive_view_geometry();
  EXPECT_EQ(view_state.step, 0.0046875f);
}

// The colour shown for a 6-bit DAC value.
Rgb dac(int r, int g, int b) {
  // Scales 0..63 to 0..255, with 31 added to round to nearest: 20 gives 5131 / 63 = 81, and 63
  // gives exactly 255.
  auto c = [](int v) { return static_cast<uint8_t>((v * 255 + 31) / 63); };
  return {c(r), c(g), c(b)};
}

struct PaletteCase {
  DisplayMode mode;
  int16_t vga_palette_set, cga_alt_palette;
  std::vector<Rgb> first_colours;  // shown for indices 0, 1, ... as each view begins
};

class PaletteSteps : public testing::TestWithParam<PaletteCase> {};

// The colours are sampled from the at_begin hook, when the palette steps have run but the view is
// only starting. The script makes three views: the first, then one each for F1 and Home.
TEST_P(PaletteSteps, RunBeforeEveryView) {
  const PaletteCase& c = GetParam();
  auto pc = program_session("F1 Home End");
  for (const ModeGeometry& g : mode_geometries)
    if (g.mode == c.mode) set_view(g);
  view_state.vga_palette_set = c.vga_palette_set;
  view_state.cga_alt_palette = c.cga_alt_palette;
  PatternSource source;
  std::vector<std::vector<Rgb>> shown;
  source.at_begin = [&] {
    std::vector<Rgb> colours;
    // Only as many indices are compared as the case lists, so the EGA case checks just its first
    // four colours.
    for (size_t i = 0; i < c.first_colours.size(); ++i) colours.push_back(pc.pc().video.shown_colour(int(i)));
    shown.push_back(colours);
    EXPECT_EQ(pc.pc().video.mode(), c.mode);
  };
  EXPECT_EQ(pc.run(run_view_loop), 0);
  ASSERT_EQ(shown.size(), 3u);
  // Each view is compared, not only the first, so a palette programmed once and then lost would
  // fail.
  for (const auto& colours : shown) EXPECT_EQ(colours, c.first_colours);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaletteSteps,
    testing::Values(
        PaletteCase{18, 0, 0, {dac(0, 0, 0), dac(0, 0, 20), dac(0, 0, 28), dac(0, 0, 40), dac(0, 0, 48),
                               dac(0, 0, 55), dac(0, 0, 63), dac(0, 20, 50), dac(0, 30, 40), dac(0, 40, 45),
                               dac(0, 55, 30), dac(0, 63, 0), dac(40, 63, 10), dac(50, 60, 10), dac(63, 63, 0),
                               dac(63, 63, 30)}},
        PaletteCase{18, 1, 0, {dac(0, 0, 0), dac(20, 0, 10), dac(25, 0, 10), dac(30, 0, 5), dac(35, 0, 5),
                               dac(40, 0, 0), dac(50, 0, 0), dac(55, 0, 0), dac(63, 0, 0), dac(62, 20, 10),
                               dac(60, 30, 10), dac(56, 45, 0), dac(56, 50, 0), dac(60, 58, 0), dac(63, 63, 0),
                               dac(63, 63, 30)}},
        PaletteCase{4, 0, 1, {{0, 0, 0}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}}},
        PaletteCase{4, 0, 0, {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}},
        // A CGA flag or VGA set has no effect in the EGA modes.
        PaletteCase{14, 1, 1, {{0, 0, 0}, {0, 0, 0xAA}, {0, 0xAA, 0}, {0, 0xAA, 0xAA}}}));

TEST(ViewLoop, HerculesModesProgramTheAdapterAndClearItsMemoryBeforeEveryView) {
  // The exact port traffic expected before a view: two set-up writes, then register number and
  // value in pairs in ascending order, and last a second write to 0x3B8.
  std::vector<PortWrite> init = {{0x3BF, 3}, {0x3B8, 2}};
  for (int r = 0; r < hercules_crtc_register_count; ++r) {
    init.push_back({0x3B4, static_cast<uint8_t>(r)});
    init.push_back({0x3B5, hercules_crtc_values[r]});
  }
  init.push_back({0x3B8, 0x0A});
  for (DisplayMode mode : {mode_hercules, mode_hercules_coarse}) {
    auto pc = program_session("F1 End");
    for (const ModeGeometry& g : mode_geometries)
      if (g.mode == mode) set_view(g);
    std::vector<PortWrite> seen;
    pc.pc().hercules.observe_ports([&](const PortWrite& write) { seen.push_back(write); });
    PatternSource source;
    int views = 0;
    source.at_begin = [&] {
      ++views;
      HerculesAdapter& card = pc.pc().hercules;
      EXPECT_EQ(seen, init) << mode;
      // Emptied so that the second view has to repeat the whole sequence by itself; without this
      // its writes would be appended to the first view's and the comparison would fail.
      seen.clear();
      // A failed ASSERT here leaves only the lambda, so the run goes on and the later checks of
      // this view are skipped.
      for (int i = 0; i < hercules_cleared_bytes; ++i) ASSERT_EQ(card.memory()[i], 0) << mode << " " << i;
      // The video adapter stays in text mode while the Hercules card supplies the picture.
      EXPECT_EQ(pc.pc().video.mode(), text_mode);
      EXPECT_EQ(pc.pc().shown(), Pc::Shown::hercules);
    };
    EXPECT_EQ(pc.run(run_view_loop), 0);
    // The checks above live in a callback, so this count proves that they ran, once for the
    // opening view and once for F1.
    EXPECT_EQ(views, 2);
  }
}

// The count is one for the opening view plus one for each key that redraws, so F1 Home PgUp gives
// 1 + 3 = 4. After Up, the first End confirms the selected point and asks for a range; only the
// next End at the wait leaves the loop.
TEST(ViewLoop, KeysAtTheWait) {
  struct Case {
    const char* keys;
    size_t views;
  };
  const Case cases[] = {
      {"End", 1},
      {"F1 End", 2},
      {"F1 Home PgUp End", 4},
      {"a Enter Esc 1 S End", 1},  // ordinary keys are discarded
      {"Del Ins F10 PgDn End", 5},
      {"Up End \"1\\n\" End", 2},  // a selection draws the next view at once
  };
  for (const Case& c : cases) {
    auto pc = program_session(c.keys);
    set_view(mode_geometries[3]);
    PatternSource source;
    EXPECT_EQ(pc.run(run_view_loop), 0) << c.keys;
    EXPECT_EQ(source.views.size(), c.views) << c.keys;
    EXPECT_EQ(view_state.last_key, key::end) << c.keys;
  }
}

TEST(ViewLoop, TheViewAfterASelectionUsesTheNewRange) {
  auto pc = program_session("Up End \"1.5\\n\" End");
  set_view(mode_geometries[6]);
  PatternSource source;
  EXPECT_EQ(pc.run(run_view_loop), 0);
  ASSERT_EQ(source.views.size(), 2u);
  EXPECT_EQ(source.views[0].step, 0.0046875f);
  // The step is derived again from the typed range: 1.5 / 640 is half the first view's step of 3 /
  // 640.
  EXPECT_EQ(source.views[1].step, store_float(widen(1.5) / 640));
  EXPECT_EQ(view_state.range, 1.5f);
}

// The whole program: dialogue, views, End.
int run_program(HeadlessSession& pc, std::vector<std::string> args) {
  args.insert(args.begin(), "cplane");
  std::vector<char*> argv;
  // Pointers are taken only after the program name is inserted, since the insertion can move the
  // strings. The by-value args keep them alive throughout the run.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Cleared so that a later check of this pointer proves that the program entry set it.
  view_state.display_memory = nullptr;
  return pc.run([&] { program_entry(static_cast<int>(args.size()), argv.data()); });
}

TEST(ProgramEntry, KeepsTheFirstCharacterOfTheFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    char arith_switch;
  };
  // No argument and an empty argument both give 0, and anything after the first character or the
  // first argument is ignored.
  const Case cases[] = {{{}, 0}, {{"1"}, '1'}, {{"12"}, '1'}, {{"2"}, '2'}, {{"x1"}, 'x'}, {{""}, 0}, {{"1", "2"}, '1'}};
  for (const Case& c : cases) {
    auto pc = program_session("F4 F1 F1 F1 \"0\\n0\\n0\\n0\\n4\\n\" End");
    PatternSource source;
    EXPECT_EQ(run_program(pc, c.args), 0);
    EXPECT_EQ(view_state.arith_switch, c.arith_switch);
  }
}

TEST(ProgramEntry, EndRestoresTheTextModeAndExitsWithZero) {
  const char* const scripts[] = {
      "F7 F1 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" End",
      "F1 F1 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" F1 End",
      "F2 F2 F1 F2 \"0\\n0\\n-0.5\\n0\\n3\\n\" Up End \"1\\n\" End",
      "F3 F4 F1 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" End",
  };
  for (const char* script : scripts) {
    auto pc = program_session(script);
    PatternSource source;
    EXPECT_EQ(run_program(pc, {}), 0) << script;
    // Equality means that the dialogue and the loop took exactly the scripted keys, with none left
    // over when the program exits.
    EXPECT_EQ(pc.events_handed(), pc.events_in_script()) << script;
    EXPECT_EQ(pc.pc().shown(), Pc::Shown::text) << script;
    EXPECT_EQ(pc.pc().video.mode(), text_mode) << script;
    EXPECT_FALSE(source.views.empty());
    // Holds for every script, whichever mode it chooses.
    EXPECT_EQ(view_state.display_memory, pc.pc().hercules.memory());
  }
}

// The answers as formatted input reads them: five typed on one line fill the
// five prompts as five lines do. The first prompt shows the whole line typed;
// the later ones are shown with nothing after them.
TEST(ProgramEntry, FiveAnswersOnOneLineDrawTheSamePictureAsFiveLines) {
  struct Outcome {
    std::vector<uint8_t> picture;  // the frame at the wait after the picture
    std::string transcript;
  };
  auto run_with = [](const std::string& answers) {
    auto pc = program_session("F4 F1 F1 F1 " + answers + " End");
    Outcome outcome;
    pc.set_probe([&](size_t key) {
      // Event numbers start at 0, so this picks the last one, the closing End. The frame has to be
      // copied before that key takes effect, because leaving the program restores the text mode.
      if (key + 1 != pc.events_in_script()) return;
      const VideoAdapter& video = pc.pc().video;
      outcome.picture.assign(video.pixels(), video.pixels() + video.width() * video.height());
    });
    EXPECT_EQ(run_program(pc, {}), 0) << answers;
    outcome.transcript = pc.transcript();
    return outcome;
  };
  const Outcome lines = run_with("\"0\\n0\\n-0.5\\n0\\n3\\n\"");
  const Outcome one_line = run_with("\"0 0 -0.5 0 3\\n\"");
  // Guards the comparison below: if the probe never fired, two empty pictures would compare equal.
  ASSERT_EQ(one_line.picture.size(), 320u * 200u);
  EXPECT_EQ(one_line.picture, lines.picture);
  const std::string prompts_after_one_line =
      "\n\n\n\tEnter real Zr variable 0 0 -0.5 0 3\n"
      "\n\tEnter imaginary Zi variable "
      "\n\tEnter real Cr constant "
      "\n\tEnter imaginary Ci constant "
      "\n\tEnter range ";
  EXPECT_NE(one_line.transcript.find("\f" + prompts_after_one_line), std::string::npos) << one_line.transcript;
  // Here each answer is echoed after its own prompt, in contrast to the single echoed line above.
  const std::string prompts_after_lines =
      "\n\n\n\tEnter real Zr variable 0\n"
      "\n\tEnter imaginary Zi variable 0\n"
      "\n\tEnter real Cr constant -0.5\n"
      "\n\tEnter imaginary Ci constant 0\n"
      "\n\tEnter range 3\n";
  EXPECT_NE(lines.transcript.find("\f" + prompts_after_lines), std::string::npos) << lines.transcript;
}

// The iteration prompt takes the first number; the second is the Zr answer.
TEST(ProgramEntry, TheRestOfTheBudgetsLineAnswersTheNextPrompt) {
  // The 4 left over from "6 4" must survive the F1 that follows and become Zr, so the last string
  // holds only four answers, for Zi, Cr, Ci and the range.
  auto pc = program_session("F4 F1 F4 \"6 4\\n\" F1 \"0\\n-0.5\\n0\\n3\\n\" End");
  PatternSource source;
  EXPECT_EQ(run_program(pc, {}), 0);
  EXPECT_EQ(view_state.iterations, 6);
  EXPECT_EQ(view_state.zr, 4.0f);
  EXPECT_EQ(view_state.zi, 0.0f);
  EXPECT_EQ(view_state.cr, -0.5f);
  EXPECT_EQ(view_state.ci, 0.0f);
  EXPECT_EQ(view_state.range, 3.0f);
}

TEST(ProgramEntry, EndOfInputAtTheWaitIsNotASuccess) {
  // The script stops after the range with no End, so input runs out at the wait and the exit code
  // must be 2 instead of 0.
  auto pc = program_session("F4 F1 F1 F1 \"0\\n0\\n0\\n0\\n4\\n\"");
  PatternSource source;
  EXPECT_EQ(run_program(pc, {}), 2);
}

}  // namespace
