// On the software extended type: every real-path engine against escape_band
// on the rows of slow orbits, one test per row (escape_band in software is
// slow enough that the rows are worth spreading over processes). With the
// checked iteration's tests (checked_step_test.cpp, built in as well), whose
// fallback here is the software type.
#include <gtest/gtest.h>

#include <iomanip>

#include "engines/slow_orbit_rows.h"
#include "fractal/engines/row_engine.h"

namespace {

class SlowOrbitsSoft : public testing::TestWithParam<int> {};

TEST_P(SlowOrbitsSoft, EveryEngineGivesTheKernelsBands) {
  const slow_orbits::SlowRow& r = slow_orbits::slow_rows[GetParam()];
  const PointRow row = slow_orbits::points_of(r, ArithPath::real);
  const std::vector<uint8_t> expected = kernel_bands(row);
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
    if (e->path != ArithPath::real || e->run == per_point_engine) continue;
    std::vector<uint8_t> got(row.zr.size() + 1, 0xEE);
    e->run(row.inputs(), got.data());
    ASSERT_EQ(got.back(), 0xEE) << e->name << " wrote past the row; " << r.what;
    for (size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(got[k], expected[k]) << e->name << " at point " << k << std::setprecision(9) << " (zr " << row.zr[k]
                                     << " zi " << row.zi[k] << " cr " << row.cr[k] << " ci " << row.ci[k] << "); "
                                     << r.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SlowOrbitsSoft, testing::Range(0, static_cast<int>(std::size(slow_orbits::slow_rows))));

}  // namespace
