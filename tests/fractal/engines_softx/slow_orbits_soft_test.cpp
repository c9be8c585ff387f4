// On the software extended type: every real-path engine against escape_band
// on the rows of slow orbits, one test per row (escape_band in software is
// slow enough that the rows are worth spreading over processes). With the
// checked iteration's tests (checked_step_test.cpp, built in as well), whose
// fallback here is the software type.
#include <gtest/gtest.h>

#include "fractal/engines/slow_orbit_rows.h"

namespace {

class SlowOrbitsSoft : public testing::TestWithParam<int> {};

TEST_P(SlowOrbitsSoft, EveryEngineGivesTheKernelsBands) {
  const slow_orbits::SlowRow& r = slow_orbits::slow_rows[GetParam()];
  expect_all_engines_agree(slow_orbits::points_of(r, ArithPath::real), r.what);
}

INSTANTIATE_TEST_SUITE_P(Rows, SlowOrbitsSoft, testing::Range(0, static_cast<int>(std::size(slow_orbits::slow_rows))));

}  // namespace
