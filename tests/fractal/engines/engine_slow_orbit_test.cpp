// Every engine against escape_band on the rows of slow orbits (slow_orbit_rows.h).
#include <gtest/gtest.h>

#include "slow_orbit_rows.h"

namespace {

using slow_orbits::points_of;
using slow_orbits::slow_rows;
using slow_orbits::SlowRow;

class SlowOrbits : public testing::TestWithParam<ArithPath> {};

TEST_P(SlowOrbits, EveryEngineGivesTheKernelsBands) {
  for (const SlowRow& r : slow_rows) {
    expect_all_engines_agree(points_of(r, GetParam()), r.what);  // each row reports its first difference
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SlowOrbits, testing::Values(ArithPath::real, ArithPath::fixed),
                         [](const auto& info) { return info.param == ArithPath::real ? "Real" : "Fixed"; });

}  // namespace
