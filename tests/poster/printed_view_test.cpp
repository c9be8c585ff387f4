/*
 * Checks the parser that turns a printed line of name=value fields back into a view. The tests
 * edit one valid line, so whatever differs from it explains the outcome. Accepted lines are
 * compared field by field or by the flag alone, and refused ones in the table of bad fields must
 * also leave an error text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "poster/printed_view.h"

namespace {

const std::string vga_view =
    "program=cplane arithmetic=real mode=18 palette=F2 iterations=64 plane=Mandelbrot zr=0 zi=0 cr=-0.5 ci=0 range=3";

// Changes the first match only. If from is absent the test fails but goes on with the text
// unchanged, so a misspelt case is reported.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  std::string out = text;
  const size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

TEST(PrintedView, ReadsEveryFieldAsTheDialogueWouldTakeIt) {
  PrintedView view;
  std::string error;
  const std::string text = replaced(replaced(replaced(vga_view, "arithmetic=real", "arithmetic=fixed-point"),
                                             "cr=-0.5", "cr=-0.1000000015"),
                                    "plane=Mandelbrot", "plane=Julia");
  ASSERT_TRUE(parse_view_fields(text, view, error)) << error;
  EXPECT_EQ(view.program, "cplane");
  EXPECT_TRUE(view.fixed_point);
  EXPECT_EQ(view.mode, 18);
  // F2 comes back as 60, so the field holds a key code and not the function key's own number.
  EXPECT_EQ(view.palette_key, 60);
  EXPECT_EQ(view.iterations, 64);
  EXPECT_EQ(view.plane, plane_julia);
  EXPECT_EQ(view.cr, -0.1f);  // the typed text, rounded once to single precision
  EXPECT_EQ(view.range, 3.0f);
}

TEST(PrintedView, TakesThePaletteKeysOfTheModesScreen) {
  struct Case {
    const char* mode;
    const char* key;
    bool valid;
  };
  // A key can be good in one mode and refused in another: F4 passes in mode 4 but not in 14, F3 in
  // 14 but not in 21.
  const Case cases[] = {{"18", "F6", true},  {"18", "F9", true},  {"18", "F7", false}, {"14", "F3", true},
                        {"14", "F4", false}, {"14", "F10", true}, {"4", "F4", true},   {"4", "F5", false},
                        {"20", "F2", true},  {"21", "F3", false}, {"21", "F10", true}, {"18", "F11", false}};
  for (const Case& c : cases) {
    const std::string text = replaced(replaced(vga_view, "mode=18", std::string("mode=") + c.mode), "palette=F2",
                                      std::string("palette=") + c.key);
    PrintedView view;
    std::string error;
    EXPECT_EQ(parse_view_fields(text, view, error), c.valid) << text << ": " << error;
  }
}

TEST(PrintedView, RefusesAFieldTheProgramCannotHaveWritten) {
  // A number has one spelling: +18 and 064 are refused though their values would fit, while 40000
  // is past the int16_t limit. The pair with an empty replacement drops zr together with its
  // blank, so a missing field is refused too.
  const std::pair<const char*, const char*> cases[] = {
      {"program=cplane", "program=xplane"},   {"arithmetic=real", "arithmetic=fixed"},
      {"mode=18", "mode=19"},                 {"mode=18", "mode=+18"},
      {"iterations=64", "iterations=64x"},    {"iterations=64", "iterations=40000"},
      {"iterations=64", "iterations=064"},    {"iterations=64", "iterations="},
      {"plane=Mandelbrot", "plane=mandel"},   {"cr=-0.5", "cr=-0.5,"},
      {"cr=-0.5", "cr=inf"},                  {"range=3", "range="},
      {"range=3", "range=3 range=4"},         {" zr=0", ""},
      {"zi=0", "zi"},
  };
  for (const auto& [from, to] : cases) {
    const std::string text = replaced(vga_view, from, to);
    PrintedView view;
    std::string error;
    EXPECT_FALSE(parse_view_fields(text, view, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PrintedView, ANegativeBudgetAndItsLimitsAreValues) {
  // -32768 and 32767 are the ends of int16_t, and neither 0 nor a negative count may be taken for
  // a missing value.
  for (const char* budget : {"-1", "-32768", "32767", "0"}) {
    PrintedView view;
    std::string error;
    EXPECT_TRUE(parse_view_fields(replaced(vga_view, "iterations=64", std::string("iterations=") + budget), view,
                                  error))
        << budget << ": " << error;
    EXPECT_EQ(view.iterations, std::stoi(budget));
  }
}

}  // namespace
