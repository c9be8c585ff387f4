// The text a screen print carries: the view's description, and the key script
// that, run again from the start (with the argument it names), draws the same
// print pixel for pixel.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/arith.h"
#include "control/program_entry.h"
#include "pc/key_script.h"
#include "pc/formatted_input.h"
#include "program/program_session.h"
#include "start/print_view_text.h"

namespace {

// The expected program name follows the build's arithmetic, so the exact comparisons below hold in
// either build.
const std::string program = arith_is_extended ? "cplane" : "cplane-sw";

// Gives lookup by keyword, at a price: the order of the pairs is lost and a repeated keyword keeps
// its last value. Tests that care about either compare the PrintText itself. Note that operator[]
// on the result yields an empty string for an absent keyword and adds it to the map.
std::map<std::string, std::string> as_map(const PrintText& text) {
  std::map<std::string, std::string> pairs;
  for (const auto& [keyword, value] : text) pairs[keyword] = value;
  return pairs;
}

// What one run left behind. If the probe does not reach the script's last event, text and frame
// stay empty, and status stays -1 until the program has returned.
struct Printed {
  PrintText text;     // as the print hook gives it at the print
  ShownFrame frame;   // the screen printed
  int status = -1;
  bool print_written = false;
};

// Runs the program on a script; the print text and the screen are taken at the
// wait for the last key (the End after F12).
Printed run_and_print(const std::string& script, std::vector<std::string> args = {}) {
  auto pc = hooked_program_session(script);
  Printed printed;
  // The lambda writes into printed by reference while pc.run is under way, so it must be installed
  // before the run, and printed must outlive it.
  pc.set_probe([&](size_t event) {
    // Events count from 0, so the last of n is n - 1. Adding 1 to event, instead of subtracting 1
    // from the count, also keeps an empty script from wrapping round.
    if (event + 1 != pc.events_in_script()) return;
    printed.text = pc.pc().hooks().print_text();
    printed.frame = shown_frame(pc.pc());
  });
  printed.status = pc.run(program_entry, std::move(args));
  // Only the first print of the session is looked for, so a script used here should press F12 once
  // if print_written is to speak for it.
  printed.print_written = std::filesystem::exists(pc.print_dir() / "screen-001.png");
  return printed;
}

// One session to replay. With fixed_point the first run gets the argument "1", and the print text
// must then name an argument; without it, the text must name none.
struct ReplayCase {
  const char* what;
  std::string keys;  // the session that prints, ending with F12 End
  bool fixed_point;
};

// Adds nothing to the gtest base; it exists so that TEST_P and the table below have a suite to
// share.
class Replay : public testing::TestWithParam<ReplayCase> {};

// The print's own keys, run from the start, give the same screen, the same
// print text, and a print.
TEST_P(Replay, ThePrintsKeysDrawTheSamePrint) {
  const ReplayCase& c = GetParam();
  const Printed first = run_and_print(c.keys, c.fixed_point ? std::vector<std::string>{"1"}
                                                                            : std::vector<std::string>{});
  ASSERT_EQ(first.status, 0) << c.what;
  ASSERT_TRUE(first.print_written) << c.what;
  auto pairs = as_map(first.text);
  // A fatal check, because the lookups further down would otherwise insert an empty script and
  // replay that.
  ASSERT_EQ(pairs.count("CPLANE_KEYS"), 1u) << c.what;
  EXPECT_EQ(pairs.count("Comment"), 0u) << c.what << ": " << pairs["Comment"];
  // Uses count and not operator[], which would add the keyword and make the test for it two lines
  // below succeed without an argument in the print.
  EXPECT_EQ(pairs.count("cplane argument"), c.fixed_point ? 1u : 0u) << c.what;
  // The second run takes its argument from the print text and not from the case, which proves that
  // the text alone is enough to repeat the print.
  std::vector<std::string> args;
  if (pairs.count("cplane argument")) args.push_back(pairs["cplane argument"]);
  EXPECT_NO_THROW(parse_key_names(pairs["CPLANE_KEYS"])) << c.what;  // as CPLANE_KEYS takes it
  const Printed again = run_and_print(pairs["CPLANE_KEYS"], args);
  EXPECT_EQ(again.status, 0) << c.what;
  EXPECT_TRUE(again.print_written) << c.what;
  // Two empty frames would compare equal, so the comparison that follows means something only once
  // the first frame is known to hold pixels.
  EXPECT_FALSE(first.frame.pixels.empty()) << c.what;
  EXPECT_TRUE(again.frame == first.frame) << c.what << ": " << pairs["CPLANE_KEYS"];
  // Compares the ordered pairs, script included: a print made from the printed keys must name
  // those same keys again, however many arrow keys the first session used.
  EXPECT_EQ(again.text, first.text) << c.what;
}

// Each key is followed by a space, so the result can be joined directly to the next part of a
// script. A count of 0 gives an empty string.
std::string repeat(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

// The cases vary mode, plane, arithmetic, typed iteration budget and re-centring. Each is named by
// its index because gtest allows only letters, digits and underscores in such names, and the
// descriptions hold spaces and commas; they appear in the failure messages instead.
INSTANTIATE_TEST_SUITE_P(
    Table, Replay,
    testing::Values(
        ReplayCase{"vga, re-centred with the cross-hair",
                   "F7 F2 F2 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" Up " + repeat("Up", 37) + repeat("Right", 71) +
                       "End \"0.37\\n\" F12 End",
                   false},
        ReplayCase{"coarse hercules Julia, half a pixel off",
                   "F2 F1 F1 F2 \"0\\n0\\n-0.4\\n0.6\\n3\\n\" Up Down Right Right Right End \"1.7\\n\" F12 End",
                   false},
        ReplayCase{"cga F4, fixed point, typed budget",
                   "F3 F4 F4 \"48\\n\" F1 \"0.3\\n-0.1\\n-0.6\\n0.1\\n3\\n\" Up Left End \"2.9\\n\" F12 End", true},
        ReplayCase{"ega 640x200 Julia, fixed point, twice re-centred",
                   "F5 F2 F3 F2 \"0.1\\n0\\n0.285\\n0.01\\n2.4\\n\" Up " + repeat("Down", 13) +
                       "End \"0.6\\n\" Left Left End \"0.2\\n\" F12 End",
                   true},
        ReplayCase{"hercules, a budget typed as one of the menu's", "F1 F2 F4 \"64\\n\" F1 \"0\\n0\\n-0.75\\n0.1\\n2.75\\n\" F12 End",
                   false}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return std::to_string(info.index); });

TEST(PrintText, DescribesTheViewAndGivesItsKeys) {
  // The four keys choose mode 18, palette F2, 64 iterations and the Mandelbrot plane. The five
  // typed answers are then zr, zi, cr, ci and range, in the order in which the expected view lists
  // them.
  const Printed printed = run_and_print("F7 F2 F2 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" F12 End");
  const PrintText want = {
      {"Software", program},
      {"Source", "VGA 640x480 (mode 18)"},
      {"Description", "Mandelbrot view centred on -0.5 0, range 3, 64 iterations, real arithmetic"},
      {"cplane view", "program=" + program +
                          " arithmetic=real mode=18 palette=F2 iterations=64 plane=Mandelbrot zr=0 zi=0 cr=-0.5"
                          " ci=0 range=3"},
      {"CPLANE_KEYS", "F7 F2 F2 F1 \"0\\n0\\n-0.5\\n0\\n3\\n\" F12 End"},
  };
  // Comparing the whole list also fails on a changed order or an extra pair, such as a comment or
  // an argument this run did not have.
  EXPECT_EQ(printed.text, want);
}

TEST(PrintText, NamesTheArgumentOfTheFixedPointPath) {
  // Here the plane is Julia, so the description's centre comes from the first two answers, 0 0,
  // where the Mandelbrot view above takes it from the second two.
  const Printed printed = run_and_print("F4 F3 F1 F2 \"0\\n0\\n-0.8\\n0.156\\n3\\n\" F12 End", {"12"});
  auto pairs = as_map(printed.text);
  // The run was given 12, yet the text names 1: it does not echo the argument as it was passed.
  EXPECT_EQ(pairs["cplane argument"], "1");
  EXPECT_EQ(pairs["Description"], "Julia view centred on 0 0, range 3, 32 iterations, fixed point");
  // The spaces on both sides make the search match the whole field and not the beginning of a
  // longer value.
  EXPECT_NE(pairs["cplane view"].find(" arithmetic=fixed-point "), std::string::npos);
  EXPECT_EQ(pairs["CPLANE_KEYS"], "F4 F3 F1 F2 \"0\\n0\\n-0.8\\n0.156\\n3\\n\" F12 End");
}

// A palette file cannot be replayed from keys: the keys choose the same table
// with its built-in colours, and a comment says so.
TEST(PrintText, APaletteFileIsNamedAsSuch) {
  // A mode, the menu key that asks for a palette file, and the built-in palette key expected in
  // its place in the printed script.
  struct Case {
    const char* mode_key;
    const char* file_key;
    const char* stand_in;
  };
  const Case cases[] = {{"F7", "F9", "F1"}, {"F7", "F10", "F2"}, {"F3", "F9", "F1"},
                        {"F3", "F10", "F4"}, {"F5", "F10", "F1"}, {"F2", "F10", "F2"}};
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "cplane-print-text-palette.txt";
  // The stream is a temporary, destroyed at the end of this statement, so the 32 numbers are
  // written and the file closed before the program opens it.
  std::ofstream(file) << "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2\n";
  for (const Case& c : cases) {
    const Printed printed = run_and_print(std::string(c.mode_key) + " " + c.file_key + " \"" + file.string() +
                                          "\\n\" F1 F1 \"0\\n0\\n0\\n0\\n3\\n\" F12 End");
    auto pairs = as_map(printed.text);
    // Twelve characters are the four two-character keys with a space after each, as in "F7 F1 F1
    // F1 ". The typed file name must be gone, or the answers would shift everything after it.
    EXPECT_EQ(pairs["CPLANE_KEYS"].substr(0, 12), std::string(c.mode_key) + " " + c.stand_in + " F1 F1 ")
        << c.mode_key << " " << c.file_key << ": " << pairs["CPLANE_KEYS"];
    EXPECT_NE(pairs["cplane view"].find(std::string(" palette=") + c.file_key + " "), std::string::npos);
    EXPECT_NE(pairs["Comment"].find("palette file"), std::string::npos) << pairs["Comment"];
    EXPECT_NE(pairs["Comment"].find(std::string("choose ") + c.stand_in + ","), std::string::npos);
  }
  std::filesystem::remove(file);
}

// When the print shows more or less than the keys draw, a comment says what.
TEST(PrintText, SaysWhatTheKeysDoNotDraw) {
  const std::string dialogue = "F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\" ";
  auto stopped = as_map(run_and_print(dialogue + "+S F12 End").text);
  EXPECT_EQ(stopped["Comment"], "The picture was stopped early; the keys draw it whole.");
  auto crossed = as_map(run_and_print(dialogue + "Up Right Down Down F12 End \"1\\n\" End").text);
  EXPECT_EQ(crossed["Comment"], "");  // the print is taken at the last wait, after the next view
  auto pc = hooked_program_session(dialogue + "Up Right Down Down F12 End \"1\\n\" End");
  PrintText at_cross_hair;
  pc.set_probe([&](size_t event) {
    // Taken before the new range is answered, while the cross-hair is still on the screen. The
    // last event, which run_and_print uses, would show the next view without it.
    if (event == pc.events_in_script() - 4) at_cross_hair = pc.pc().hooks().print_text();
  });
  EXPECT_EQ(pc.run(program_entry), 0);
  EXPECT_EQ(as_map(at_cross_hair)["Comment"],
            "The cross-hair was shown at row 102, column 161; the keys draw the view without it.");
  // The arrow keys are left out, since no new range had yet turned the cross-hair's position into
  // a view.
  EXPECT_EQ(as_map(at_cross_hair)["CPLANE_KEYS"], "F4 F1 F1 F1 \"0\\n0\\n-0.6\\n0.1\\n2.5\\n\" F12 End");
}

TEST(PrintText, DuringTheDialogueOnlyTheProgram) {
  auto pc = hooked_program_session("F7 F2 End");
  PrintText during;
  pc.set_probe([&](size_t event) {
    // Event 2, counted from 0, is the wait for End. Only mode and palette have been chosen by
    // then, so there is no view to describe and no script to give.
    if (event == 2) during = pc.pc().hooks().print_text();
  });
  pc.run(program_entry);
  EXPECT_EQ(during, (PrintText{{"Software", program}}));
}

// Every answer converts back to exactly the stored value, in its shortest form.
TEST(TypedReal, ConvertsBackToTheSameValue) {
  struct Case {
    float value;
    const char* text;
  };
  // The neighbour of 0.1 needs eight digits to be told from it. The literal 16777217 is 2^24 + 1,
  // which a float's 24-bit significand cannot hold, so the stored value and the expected text are
  // 16777216.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {-0.5f, "-0.5"},
      {0.1f, "0.1"},
      {3.0f / 640, "0.0046875"},
      {std::nextafter(0.1f, 1.0f), "0.10000001"},
      {FLT_MAX, "3.4028235e+38"},
      {-FLT_MAX, "-3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {std::bit_cast<float>(uint32_t{1}), "1e-45"},  // the smallest subnormal
      {16777217.0f, "16777216"},
      {1e10f, "1e+10"},
  };
  for (const Case& c : cases) {
    const std::string text = typed_real(c.value);
    EXPECT_EQ(text, c.text);
    // Starts at a value that is not in the table, so a conversion that leaves it untouched is
    // noticed.
    float back = 1;
    ASSERT_TRUE(convert_real(text, back)) << text;
    // Compares bit patterns because 0.0f == -0.0f holds, and a lost sign would otherwise pass.
    EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(c.value)) << text;
  }
  // The remainder stays below 0x7F800000, the pattern of infinity, so each value is finite and not
  // negative. The first product wraps to 0x48800000, which is 262144, and each step then moves the
  // pattern by 7919. The fatal checks stop at the first failure.
  for (uint32_t bits = 0x3F800000u; bits < 0x3F800000u + 4096; ++bits) {
    float back = 0;
    const float value = std::bit_cast<float>(bits * 7919u % 0x7F800000u);
    ASSERT_TRUE(convert_real(typed_real(value), back));
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << typed_real(value);
  }
}

}  // namespace
