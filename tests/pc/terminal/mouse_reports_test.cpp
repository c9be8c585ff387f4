/*
 * Checks that mouse reports are separated from the bytes of keys. The filter tests feed chunks to
 * a MouseReportFilter, which gives back the key bytes and keeps the reports until they are taken.
 * Two tables then check how the button number of a report is read as a click or a wheel step. The
 * last test sends keys and reports mixed through a pipe to TerminalKeys, where the filter's work
 * must show in both the keys and the reports.
 */
#include "pc/terminal/mouse_reports.h"

#include <gtest/gtest.h>

#include <deque>

#include "pc/terminal/terminal_keys.h"

namespace {

struct FilterCase {
  const char* what;
  std::vector<std::string> chunks;  // as read, one after another
  std::string passed;               // the bytes passed on, with what flush() gives at the end
  std::vector<MouseReport> reports;
};

TEST(MouseReports, FilterTakesOutReportsAndPassesEverythingElseInOrder) {
  // A report gives button, column and row, the cell counted from one, and ends in M for a press or
  // m for a release: 0;41;12 becomes column 40, row 11. A malformed report vanishes completely,
  // while an unfinished start such as Esc [ may still be keys and is given back.
  const FilterCase cases[] = {
      {"a press", {"\033[<0;41;12M"}, "", {{0, 40, 11, true}}},
      {"a release", {"\033[<0;1;1m"}, "", {{0, 0, 0, false}}},
      {"keys around a report", {"a\033[<2;3;4Mb"}, "ab", {{2, 2, 3, true}}},
      {"split in every place", {"\033", "[", "<", "1", "6;7", "0;", "9", "M"}, "", {{16, 69, 8, true}}},
      {"a key's sequence is no report", {"\033[A\033OP"}, "\033[A\033OP", {}},
      {"Esc then a report", {"\033\033[<0;5;6M"}, "\033", {{0, 4, 5, true}}},
      {"a lone Esc is held, then given back", {"\033"}, "\033", {}},
      {"Esc [ held at the end", {"x\033["}, "x\033[", {}},
      {"broken off by another byte: dropped", {"\033[<0;5Xq"}, "q", {}},
      {"two numbers only", {"\033[<0;5M"}, "", {}},
      {"four numbers", {"\033[<0;5;6;7M"}, "", {}},
      {"a cell 0 is none", {"\033[<0;0;6M"}, "", {}},
      {"huge numbers are clamped", {"\033[<0;99999999999;3M"}, "", {{0, 999999, 2, true}}},
      {"too long to be one: dropped to its end", {"\033[<" + std::string(40, '1') + "Mx"}, "x", {}},
      {"too long, then a report", {"\033[<" + std::string(40, '1'), "\033[<0;1;1M"}, "", {{0, 0, 0, true}}},
  };
  for (const auto& c : cases) {
    // A fresh filter for each case, since it holds unfinished bytes from one chunk to the next.
    MouseReportFilter filter;
    std::string passed;
    for (const auto& chunk : c.chunks) passed += filter.filter(chunk);
    passed += filter.flush();
    EXPECT_EQ(passed, c.passed) << c.what;
    EXPECT_EQ(filter.take_reports(), c.reports) << c.what;
    // Taking the reports empties the filter.
    EXPECT_EQ(filter.report_count(), 0u) << c.what;
  }
}

// 4, 8 and 16 are modifier bits, so 28 is the first button with all three held. 32 marks motion
// and 64 the wheel, neither of which is a click.
TEST(MouseReports, FirstButtonPressWithOrWithoutModifiers) {
  const struct {
    int button;
    bool press, first;
  } cases[] = {
      {0, true, true},   {0, false, false}, {4, true, true},    {8, true, true},    {16, true, true},
      {28, true, true},  {1, true, false},  {2, true, false},   {32, true, false},  {64, true, false},
      {65, true, false}, {128, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ((MouseReport{c.button, 0, 0, c.press}.first_button_press()), c.first) << c.button << ' ' << c.press;
}

// With the modifier bits removed, 64 is up and 65 down: 81 = 64 + 16 + 1 and 93 = 64 + 28 + 1 are
// both down. 66 and 67 are the sideways wheel, and 96 has the motion bit.
TEST(MouseReports, VerticalWheelStepsWithOrWithoutModifiers) {
  const struct {
    int button;
    bool press;
    WheelStep step;
  } cases[] = {
      {64, true, WheelStep::up},    {65, true, WheelStep::down}, {68, true, WheelStep::up},
      {72, true, WheelStep::up},    {81, true, WheelStep::down}, {93, true, WheelStep::down},
      {64, false, WheelStep::none}, {66, true, WheelStep::none}, {67, true, WheelStep::none},
      {96, true, WheelStep::none},  {0, true, WheelStep::none},  {1, true, WheelStep::none},
      {128, true, WheelStep::none}, {192, true, WheelStep::none},
  };
  for (const auto& c : cases)
    EXPECT_EQ((MouseReport{c.button, 0, 0, c.press}.wheel_step()), c.step) << c.button << ' ' << c.press;
}

// The terminal's keys: a report read among keys never becomes a key, and a
// lone Esc still comes after its wait.
TEST(MouseReports, NeverReachTheKeysRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalKeys keys(fds[0], "");
  const std::string typed = "s\033[<0;10;5M\033[<0;10;5m\033OP\033";
  ASSERT_EQ(write(fds[1], typed.data(), typed.size()), ssize_t(typed.size()));
  std::deque<KeyWord> read;
  // The writing end is still open, so the final Esc can only come out through its wait and not
  // through the end of input.
  while (read.size() < 3 && keys.read(read, true) == TerminalKeys::Result::keys) {
  }
  EXPECT_EQ(read, (std::deque<KeyWord>{'s', extended_key(59), 27}));
  const auto reports = keys.take_mouse_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (MouseReport{0, 9, 4, true}));
  EXPECT_FALSE(reports[1].press);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
