/*
 * Pins the text formats used while posters are made: the numbered file name, both read and
 * written, and the progress line with its bar and time estimate.
 */
#include <gtest/gtest.h>

#include "poster/poster_names.h"
#include "poster/progress_bar.h"

namespace {

TEST(PosterNames, NumberOnlyPostersNames) {
  // The number needs 3 to 18 digits, and 0 means the name is not a poster's: 01 is too short, and
  // 1 with 18 zeros is refused although int64_t could hold it.
  const std::pair<const char*, int64_t> cases[] = {
      {"poster-001.png", 1},   {"poster-999.png", 999}, {"poster-1000.png", 1000}, {"poster-01.png", 0},
      {"poster-0001.png", 1},  {"poster-abc.png", 0},   {"poster-001.txt", 0},     {"screen-001.png", 0},
      {"poster-001.png~", 0},  {"poster-.png", 0},      {"xposter-001.png", 0},
      {"poster-999999999999999999.png", 999999999999999999}, {"poster-1000000000000000000.png", 0},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(poster_number(name), number) << name;
  EXPECT_EQ(poster_name(7), "poster-007.png");
  EXPECT_EQ(poster_name(1234), "poster-1234.png");
}

TEST(ProgressLine, ShowsRowsDoneAndTheTimeLeftAtThePaceSoFar) {
  EXPECT_EQ(progress_line("p", 0, 100, 0.0), "p [..............................] 0/100 rows");
  EXPECT_EQ(progress_line("p", 50, 100, 30.0), "p [###############...............] 50/100 rows, 0:30 left");
  // One row took 2 seconds, so the other 3999 need 7998, which is 2:13:18.
  EXPECT_EQ(progress_line("p", 1, 4000, 2.0), "p [..............................] 1/4000 rows, 2:13:18 left");
  EXPECT_EQ(progress_line("p", 100, 100, 60.0), "p [##############################] 100/100 rows");
}

}  // namespace
