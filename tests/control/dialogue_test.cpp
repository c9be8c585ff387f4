// The setup dialogue driven by key scripts on the emulated PC: its screens, the
// choices of each menu, the keys each menu ignores, and the typed answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "control/setup_dialogue.h"
#include "program/program_session.h"
#include "display/colour_tables.h"

namespace {

// The screens are compared as whole strings, so each tab and line break in these constants is part
// of what is tested.
const std::string mode_screen =
    "\n\n\n\t\tSELECT GRAPHICS MODE"
    "\n\n\n\tF1 for the Hercules compatible monographics mode"
    "\n\n\tF2 for a fast, coarse Hercules mode"
    "\n\n\tF3 for the 320 by 200 CGA mode"
    "\n\n\tF4 for the 320 by 200 EGA mode"
    "\n\n\tF5 for the 640 by 200 EGA mode"
    "\n\n\tF6 for the 640 by 350 extended EGA mode"
    "\n\n\tF7 for the 640 by 480 VGA mode";
const std::string vga_screen =
    "\n\n\n\t\tSELECT PALETTE"
    "\n\n\n\tF1 thru F6 for different palettes for VGA"
    "\n\n\tThe odd numbers are the spectral reverse of the even numbers"
    "\n\n\tF9 allows the user to load a palette using the odd spectrum"
    "\n\n\tF10 allows the user to load a palette using the even spectrum";
const std::string ega_screen =
    "\n\n\n\t\tSELECT PALETTE"
    "\n\n\n\tF1 thru F3 for different palettes for EGA"
    "\n\n\tF10 allows the user to load a palette";
const std::string cga_screen =
    "\n\n\n\t\tSELECT PALETTE"
    "\n\n\n\tF1 thru F4 for different palettes for CGA"
    "\n\n\tF3 and F4 use different basic colors from F1 and F2"
    "\n\n\tF9 allows the user to load a palette using the F1/F2 colors"
    "\n\n\tF10 allows the user to load a palette using the F3/F4 colors";
// The first key line follows two line breaks here, where the other palette screens have three.
// Evening them out would break the comparison.
const std::string hercules_screen =
    "\n\n\n\t\tSELECT PALETTE"
    "\n\n\tF1 and F2 are for Hercules"
    "\n\n\tF10 allows the user to load a palette";
const std::string resolution_screen =
    "\n\n\n\t\tSELECT RESOLUTION"
    "\n\n\n\tF1 for 32 iterations (fast, low resolution)"
    "\n\n\tF2 for 64 iterations (slower, medium resolution)"
    "\n\n\tF3 for 128 iterations (slowest, high resolution)"
    "\n\n\tF4 to set your own iteration count";
// Ends at the two tabs after which the typed number is echoed; a test appends the answer and its
// line break to get the full screen.
const std::string iteration_prompt =
    "\n\n\n\n\tEnter iterations desired, a power of 2, 8 or greater recommended\n\n\t\t";
const std::string coordinates_screen =
    "\n\n\n\t\tSELECT COORDINATES"
    "\n\n\n\tF1 Cr Ci (Mandelbrot)"
    "\n\n\tF2 Zr Zi (Julia)";
// The two trailing spaces belong to the prompt; the echoed file name comes right after them.
const std::string palette_file_prompt = "\n\n\n\tEnter palette file name  ";

// Runs the dialogue alone on a key script; returns the transcript's screens.
std::vector<std::string> run_dialogue(HeadlessSession& pc) {
  EXPECT_EQ(pc.run(run_setup_dialogue), 0);
  return transcript_screens(pc.transcript());
}

// The five typed answers in the order the dialogue asks: zr, zi, cr, ci, range. The leading space
// separates them from the key before. All five are exact in float, so the tests can compare with
// EXPECT_EQ.
const char* const answers = " \"0.25\\n-0.5\\n1.5\\n-2\\n3\\n\"";

TEST(SetupDialogue, ShowsEveryScreenWithItsExactText) {
  // F7 picks the VGA mode, F2 a palette, F4 asks for an own iteration count, 256 answers it, and
  // the last F2 picks Julia.
  auto pc = program_session(std::string("F7 F2 F4 \"256\\n\" F2") + answers);
  const auto screens = run_dialogue(pc);
  // An empty first entry, then mode, palette, resolution, iteration prompt, coordinates and
  // answers. ASSERT stops the test here, since the indexing below would run past a shorter vector.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_EQ(screens[0], "");
  EXPECT_EQ(screens[1], mode_screen);
  EXPECT_EQ(screens[2], vga_screen);
  EXPECT_EQ(screens[3], resolution_screen);
  EXPECT_EQ(screens[4], iteration_prompt + "256\n");
  EXPECT_EQ(screens[5], coordinates_screen);
  EXPECT_EQ(screens[6],
            "\n\n\n\tEnter real Zr variable 0.25\n"
            "\n\tEnter imaginary Zi variable -0.5\n"
            "\n\tEnter real Cr constant 1.5\n"
            "\n\tEnter imaginary Ci constant -2\n"
            "\n\tEnter range 3\n");
  // The dialogue returns only a status; its choices are read from the shared view_state once the
  // run is over.
  EXPECT_EQ(view_state.zr, 0.25f);
  EXPECT_EQ(view_state.zi, -0.5f);
  EXPECT_EQ(view_state.cr, 1.5f);
  EXPECT_EQ(view_state.ci, -2.0f);
  EXPECT_EQ(view_state.range, 3.0f);
  EXPECT_EQ(view_state.plane, plane_julia);
  EXPECT_EQ(view_state.iterations, 256);
}

struct ModeCase {
  const char* key;
  DisplayMode mode;
  int16_t width, height;
  uint8_t xor_mask;
  // Points at one of the constants above, since several modes share a palette screen.
  const std::string* palette_screen;
};

class DisplayModeKey : public testing::TestWithParam<ModeCase> {};

TEST_P(DisplayModeKey, SetsModeSizeMaskAndShowsItsPaletteScreen) {
  const ModeCase& c = GetParam();
  // F1 is a palette key on every palette screen.
  auto pc = program_session(std::string(c.key) + " F1 F1 F1" + answers);
  // After the mode key the three F1 presses choose a palette, 32 iterations and Mandelbrot, which
  // brings the run to the typed answers.
  const auto screens = run_dialogue(pc);
  EXPECT_EQ(view_state.display_mode, c.mode);
  EXPECT_EQ(view_state.width, c.width);
  EXPECT_EQ(view_state.height, c.height);
  EXPECT_EQ(view_state.xor_mask, c.xor_mask);
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(screens[2], *c.palette_screen);
}

// Seven modes lead to four palette screens. F2 has half the size of F1 each way: 720 / 2 = 360 and
// 348 / 2 = 174.
INSTANTIATE_TEST_SUITE_P(Table, DisplayModeKey,
                         testing::Values(ModeCase{"F1", 20, 720, 348, 15, &hercules_screen},
                                         ModeCase{"F2", 21, 360, 174, 15, &hercules_screen},
                                         ModeCase{"F3", 4, 320, 200, 3, &cga_screen},
                                         ModeCase{"F4", 13, 320, 200, 15, &ega_screen},
                                         ModeCase{"F5", 14, 640, 200, 15, &ega_screen},
                                         ModeCase{"F6", 16, 640, 350, 15, &ega_screen},
                                         ModeCase{"F7", 18, 640, 480, 15, &vga_screen}));

struct PaletteCase {
  const char* keys;  // display mode key, ignored keys, the palette key
  int16_t colour_table, vga_palette_set, cga_alt_palette;
};

class PaletteKey : public testing::TestWithParam<PaletteCase> {};

// After the palette key, F1 answers the resolution screen (32 iterations): a key
// wrongly taken by the palette screen would show in the budget or the table.
TEST_P(PaletteKey, SetsTableAndFlagsAndIgnoresOtherKeys) {
  const PaletteCase& c = GetParam();
  auto pc = program_session(std::string(c.keys) + " F1 F1" + answers);
  const auto screens = run_dialogue(pc);
  EXPECT_EQ(view_state.colour_table, c.colour_table);
  EXPECT_EQ(view_state.vga_palette_set, c.vga_palette_set);
  EXPECT_EQ(view_state.cga_alt_palette, c.cga_alt_palette);
  EXPECT_EQ(view_state.iterations, 32);
  EXPECT_EQ(view_state.plane, plane_mandelbrot);
  // The empty entry, mode, palette, resolution, coordinates and answers make six; a file prompt
  // would make seven.
  EXPECT_EQ(screens.size(), 6u);  // no palette file prompt
}

// For key Fn the table is (n - 1) / 2 and the set flag (n - 1) % 2: F4 gives 3 / 2 = 1 and 3 % 2 =
// 1. In the last row the second F7 and the keys up to the final F4 must change nothing.
INSTANTIATE_TEST_SUITE_P(
    Vga, PaletteKey,
    testing::Values(PaletteCase{"F7 F1", 0, 0, 0}, PaletteCase{"F7 F2", 0, 1, 0}, PaletteCase{"F7 F3", 1, 0, 0},
                    PaletteCase{"F7 F4", 1, 1, 0}, PaletteCase{"F7 F5", 2, 0, 0}, PaletteCase{"F7 F6", 2, 1, 0},
                    PaletteCase{"F7 F7 F8 a 1 Enter Esc Home Up F4", 1, 1, 0}));
// F1 to F3 give tables 7 to 9, tried across all three EGA modes. F9 is among the ignored keys
// here, though it asks for a file on the VGA and CGA screens.
INSTANTIATE_TEST_SUITE_P(Ega, PaletteKey,
                         testing::Values(PaletteCase{"F5 F1", 7, 0, 0}, PaletteCase{"F6 F2", 8, 0, 0},
                                         PaletteCase{"F4 F3", 9, 0, 0},
                                         PaletteCase{"F4 F4 F9 F5 F6 F7 x Enter F2", 8, 0, 0}));
// F3 and F4 reuse tables 5 and 6 of F1 and F2 and differ only in the alternate palette flag. In
// the last row the first F3 is the mode key and the final one the palette key.
INSTANTIATE_TEST_SUITE_P(Cga, PaletteKey,
                         testing::Values(PaletteCase{"F3 F1", 5, 0, 0}, PaletteCase{"F3 F2", 6, 0, 0},
                                         PaletteCase{"F3 F3", 5, 0, 1}, PaletteCase{"F3 F4", 6, 0, 1},
                                         PaletteCase{"F3 F5 F6 F7 F8 Esc F3", 5, 0, 1}));
INSTANTIATE_TEST_SUITE_P(Hercules, PaletteKey,
                         testing::Values(PaletteCase{"F1 F1", 3, 0, 0}, PaletteCase{"F2 F2", 4, 0, 0},
                                         PaletteCase{"F1 F3 F4 F9 s S Enter F2", 4, 0, 0}));

// The palette keys that name a palette file: the fields of their row, then the
// file's numbers into table `loaded`; every other table keeps its built-in values.
struct PaletteFileCase {
  const char* keys;
  int16_t colour_table, vga_palette_set, cga_alt_palette, loaded;
};

class PaletteFileKey : public testing::TestWithParam<PaletteFileCase> {};

TEST_P(PaletteFileKey, LoadsTheFileIntoItsTable) {
  const PaletteFileCase& c = GetParam();
  // The process id keeps test processes running at the same time from sharing a file. Rows within
  // one process reuse the name, and each writes the file afresh.
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                      ("cplane-dialogue-palette-" + std::to_string(::getpid()) + ".txt");
  {
    // The enclosing block closes the stream, so the numbers are on disk before the dialogue opens
    // the file.
    std::ofstream out(file);
    // Writes 31 down to 0, eight to a line, so both spaces and line breaks separate numbers. Entry
    // b of the loaded table is then 31 - b: 31 first, 0 last.
    for (int i = 0; i < 32; ++i) out << 31 - i << (i % 8 == 7 ? "\n" : " ");
  }
  auto pc = program_session(std::string(c.keys) + " \"" + file.string() + "\\n\" F1 F1" + answers);
  const auto screens = run_dialogue(pc);
  EXPECT_EQ(view_state.colour_table, c.colour_table);
  EXPECT_EQ(view_state.vga_palette_set, c.vga_palette_set);
  EXPECT_EQ(view_state.cga_alt_palette, c.cga_alt_palette);
  // One more than the run without a file: the prompt sits at index 3, between the palette and
  // resolution screens.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_EQ(screens[3], palette_file_prompt + file.string() + "\n");
  // Checking all tables catches a load into the wrong one. It also needs the tables of earlier
  // rows back at their built-in values, since rows can run in the same process.
  for (int t = 0; t < colour_table_count; ++t)
    for (int b = 0; b < band_count; ++b)
      EXPECT_EQ(colour_tables[t][b], t == c.loaded ? 31 - b : builtin_colour_tables[t][b]) << t << " " << b;
  std::filesystem::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteFileKey,
                         testing::Values(PaletteFileCase{"F7 F9", 0, 0, 0, 0}, PaletteFileCase{"F7 F10", 0, 1, 0, 0},
                                         PaletteFileCase{"F6 F10", 7, 0, 0, 7},
                                         PaletteFileCase{"F3 F9", 5, 0, 0, 5}, PaletteFileCase{"F3 F10", 6, 0, 1, 6},
                                         PaletteFileCase{"F2 F10", 4, 0, 0, 4}),
                         [](const testing::TestParamInfo<PaletteFileCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "F7 F9" becomes "F7_F9". The names must also be unique, so
                           // no two rows may have the same keys.
                           std::string name = info.param.keys;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

struct ResolutionCase {
  // What is typed at the resolution screen: ignored keys and the choice, or F4 with the answer to
  // its prompt.
  const char* keys;
  int16_t iterations;
};

class ResolutionKey : public testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionKey, SetsTheBudget) {
  const ResolutionCase& c = GetParam();
  auto pc = program_session(std::string("F7 F1 ") + c.keys + " F1" + answers);
  run_dialogue(pc);
  EXPECT_EQ(view_state.iterations, c.iterations);
  // The plane and the range are answered after the count, so they show that no key or character of
  // the case was left over to shift the later input.
  EXPECT_EQ(view_state.plane, plane_mandelbrot);
  EXPECT_EQ(view_state.range, 3.0f);
}

// The typed counts show how input is read: a blank line and leading spaces are skipped, text gives
// 0, and 40000 is held at 32767 rather than wrapped to 40000 - 65536 = -25536. Neither 0, a
// negative number nor a count that is no power of 2 is refused.
INSTANTIATE_TEST_SUITE_P(Table, ResolutionKey,
                         testing::Values(ResolutionCase{"F1", 32}, ResolutionCase{"F2", 64},
                                         ResolutionCase{"F3", 128},
                                         ResolutionCase{"F5 F6 F9 F10 q Enter Esc F2", 64},
                                         ResolutionCase{"F4 \"256\\n\"", 256},
                                         ResolutionCase{"F4 \"\\n  8\\n\"", 8},
                                         ResolutionCase{"F4 \"0\\n\"", 0},
                                         ResolutionCase{"F4 \"abc\\n\"", 0},
                                         ResolutionCase{"F4 \"40000\\n\"", 32767},
                                         ResolutionCase{"F4 \"-40000\\n\"", -32768},
                                         ResolutionCase{"F4 \"-5\\n\"", -5}));

TEST(SetupDialogue, PlaneKeysAndIgnoredKeysOnTheCoordinatesScreen) {
  struct Case {
    const char* keys;
    PlaneKind plane;
  };
  const Case cases[] = {{"F1", plane_mandelbrot}, {"F2", plane_julia}, {"F3 F4 F10 m Esc Enter F2", plane_julia}};
  for (const Case& c : cases) {
    // The three keys before the case pass the mode, palette and resolution screens, so its first
    // key meets the coordinates screen.
    auto pc = program_session(std::string("F7 F1 F1 ") + c.keys + answers);
    const auto screens = run_dialogue(pc);
    EXPECT_EQ(view_state.plane, c.plane) << c.keys;
    EXPECT_EQ(screens.size(), 6u) << c.keys;
    // The first and last answers arriving intact show that no ignored key, such as the m or Enter,
    // slipped into the typed numbers.
    EXPECT_EQ(view_state.zr, 0.25f) << c.keys;
    EXPECT_EQ(view_state.range, 3.0f) << c.keys;
  }
}

// A bad answer uses up its own line only: abc goes to zi and the following 2 still reaches cr,
// then the lone point goes to ci and 4 to the range. A value left from an earlier run, such as the
// -0.5 in answers, would fail the zero checks.
TEST(SetupDialogue, AnAnswerThatIsNotANumberLeavesItsFieldAtZero) {
  auto pc = program_session("F7 F1 F1 F1 \"1\\nabc\\n2\\n.\\n4\\n\"");
  run_dialogue(pc);
  EXPECT_EQ(view_state.zr, 1.0f);
  EXPECT_EQ(view_state.zi, 0.0f);
  EXPECT_EQ(view_state.cr, 2.0f);
  EXPECT_EQ(view_state.ci, 0.0f);
  EXPECT_EQ(view_state.range, 4.0f);
}

}  // namespace
