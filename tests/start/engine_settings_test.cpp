/*
 * Checks how the texts of two settings, a thread count and a SIMD switch, become values and
 * warnings, and how a chosen count reaches the row sources. The parsing tests call pure
 * text-to-value functions with a warning string to fill. The last two tests go through
 * set_row_threads, whose choice is shared by the whole process, so the order of their calls
 * matters and the final one puts back 0.
 */
#include "start/engine_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "fractal/row_source.h"

namespace {

struct ThreadsCase {
  const char* setting;
  int threads;  // 0: every hardware thread
  bool reported;
};

TEST(EngineSettings, ThreadsAreAWholeNumberFromOneAndAnythingElseIsReported) {
  // Unset and empty quietly mean the default, while a number that is too large is quietly capped
  // at max_row_threads. The two twenty-digit rows show that size counts, not length: one is beyond
  // 64 bits and must not wrap, the other is just 3.
  const ThreadsCase cases[] = {
      {nullptr, 0, false},
      {"", 0, false},
      {"1", 1, false},
      {"4", 4, false},
      {"007", 7, false},
      {"255", 255, false},
      {"256", 256, false},
      {"257", max_row_threads, false},
      {"9999", max_row_threads, false},
      {"99999999999999999999", max_row_threads, false},
      {"00000000000000000003", 3, false},
      {"0", 0, true},
      {"000", 0, true},
      {"-3", 0, true},
      {"+4", 0, true},
      {" 4", 0, true},
      {"4x", 0, true},
      {"abc", 0, true},
      {"2.5", 0, true},
  };
  for (const ThreadsCase& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    // Starts non-empty so that an accepted setting passes only if the call clears the old text.
    std::string warning = "left over";
    EXPECT_EQ(row_threads_of_setting(c.setting, warning), c.threads);
    EXPECT_EQ(!warning.empty(), c.reported) << warning;
  }
}

TEST(EngineSettings, TheThreadsMessageNamesTheValueSafelyAndWhatIsUsed) {
  // hardware_concurrency may return 0 when the number is unknown; the message then has to say 1.
  const unsigned hardware = std::thread::hardware_concurrency();
  std::string warning;
  // The ESC byte and the two bytes C2 9B, a control character in UTF-8, must come out as \x
  // escapes, while the printable [2J stays as it is.
  row_threads_of_setting("ab\x1B[2J\xC2\x9B", warning);
  EXPECT_EQ(warning, "CPLANE_THREADS=ab\\x1B[2J\\xC2\\x9B: expected a whole number of threads from 1; using all " +
                         std::to_string(hardware > 0 ? hardware : 1));
}

struct SimdCase {
  const char* setting;
  bool off;
  const char* warning;
};

TEST(EngineSettings, SimdIsSwitchedOffOnlyByOffAndAnythingElseIsReported) {
  // The match is exact, including case and length. The last literal is split because \x would
  // otherwise take the 2 as a further hex digit.
  const SimdCase cases[] = {
      {nullptr, false, ""},
      {"", false, ""},
      {"off", true, ""},
      {"OFF", false, "CPLANE_SIMD=OFF: expected off; using SIMD where the CPU has it"},
      {"of", false, "CPLANE_SIMD=of: expected off; using SIMD where the CPU has it"},
      {"offf", false, "CPLANE_SIMD=offf: expected off; using SIMD where the CPU has it"},
      {"\x9B" "2J", false, "CPLANE_SIMD=\\x9B2J: expected off; using SIMD where the CPU has it"},
  };
  for (const SimdCase& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    std::string warning = "left over";
    EXPECT_EQ(simd_off_of_setting(c.setting, warning), c.off);
    EXPECT_EQ(warning, c.warning);
  }
}

TEST(EngineSettings, TheChosenThreadsAreTheDefaultOfARowSource) {
  set_row_threads(3);
  EXPECT_EQ(EngineRowSource().threads(), 3);
  EXPECT_EQ(EngineRowSource(2).threads(), 2) << "a count asked for wins";
  // The cap applies here too, not just when the setting's text is parsed.
  set_row_threads(1000);
  EXPECT_EQ(EngineRowSource().threads(), max_row_threads);
  set_row_threads(0);
  const unsigned hardware = std::thread::hardware_concurrency();
  EXPECT_EQ(EngineRowSource().threads(), hardware > 0 ? int(hardware) : 1);
}

// The process's source is made (and installed in the renderer) before the
// settings are read: the count chosen then is still the one it runs with.
TEST(EngineSettings, ACountChosenAfterTheSourceIsMadeIsTheOneItRunsWith) {
  set_row_threads(0);
  EngineRowSource source;
  set_row_threads(2);
  // This call is the first use, which fixes the count at 2 although the source was made while 0
  // was chosen.
  EXPECT_EQ(source.threads(), 2);
  set_row_threads(5);
  EXPECT_EQ(source.threads(), 2) << "settled once, at the first use";
  set_row_threads(0);
}

}  // namespace
