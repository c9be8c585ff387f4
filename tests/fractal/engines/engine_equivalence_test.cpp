// Every row engine against escape_band, point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/view_state.h"
#include "engine_cases.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"
#include "fractal/escape_band.h"

namespace {

class EngineEquivalence : public testing::TestWithParam<ArithPath> {};

// Rows of the points, repeated `reps` times, at each budget: every engine of
// the path against the kernel.
template <size_t count>
void expect_engines_agree_at_budgets(const float (&points)[count][4], ArithPath path,
                                     const std::vector<int16_t>& budgets, int reps) {
  for (int16_t n : budgets) {
    PointRow row;
    row.n = n;
    row.path = path;
    for (int rep = 0; rep < reps; ++rep)
      for (const auto& p : points) row.add(p[0], p[1], p[2], p[3]);
    expect_all_engines_agree(row, "budget " + std::to_string(n));
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST_P(EngineEquivalence, RandomViews) {
  std::mt19937_64 rng(GetParam() == ArithPath::fixed ? 1234 : 5678);
  for (int view = 0; view < 400; ++view) {
    const PointRow row = random_view_row(rng, GetParam(), 96);
    expect_all_engines_agree(row, "random view " + std::to_string(view));
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST_P(EngineEquivalence, WholeRowsAtModerateBudgets) {
  std::mt19937_64 rng(GetParam() == ArithPath::fixed ? 99 : 77);
  for (int view = 0; view < 20; ++view) {
    PointRow row = random_view_row(rng, GetParam(), 720);
    if (row.n > 2048) row.n = static_cast<int16_t>(row.n % 2049);
    expect_all_engines_agree(row, "whole row " + std::to_string(view));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Known orbits: the tip of the set (m exactly 4.0), c = 1, a value whose fixed
// point orbit wraps, the origin, negative truncation, periodic interior points
// that end by cycle detection, and points just outside such a cycle.
TEST_P(EngineEquivalence, KnownPointsAtEveryBudgetAndRowLength) {
  const float points[][4] = {
      {0, 0, -2, 0},                       // tip
      {0, 0, 1, 0},                        // escapes at the iterate 5 (real) or 2 (fixed)
      {0, 0, 5.6568603515625f, 0},         // wraps in fixed point
      {0, 0, 0, 0},                        // fixed point at once
      {-0.00006103515625f, 0, -0.7f, 0},   // truncation toward zero
      {0, 0, -1, 0},                       // period 2
      {0, 0, -0.1f, 0.65f},                // period 3 bulb
      {0.5f, 0, -0.75f, 0.1f},             // slow approach near the neck
      {0, 0, 0.25f, 0},                    // parabolic: very slow convergence
      {0, 0, 0.2501f, 0},                  // just outside: escapes after many iterations
      {0, 0, -1.2f, 0.1557f},              // period 2 bulb edge
      {0.3f, -0.4f, -0.12f, 0.74f},        // Julia-like start in the set
      {1e-3f, 1e-3f, -1.7548776f, 0},      // period 3 midget on the axis
  };
  const int16_t budgets[] = {-5, 0, 1, 8, 32, 100, 2048, 32767};
  const int lengths[] = {0, 1, 7, 8, 9, 17, 33, 49, 100};
  for (int16_t n : budgets)
    for (int len : lengths) {
      PointRow row;
      row.n = n;
      row.path = GetParam();
      for (int k = 0; k < len; ++k) {
        const float* p = points[k % std::size(points)];
        row.add(p[0], p[1], p[2], p[3]);
      }
      expect_all_engines_agree(row, "budget " + std::to_string(n) + ", length " + std::to_string(len));
      if (testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EngineEquivalence, testing::Values(ArithPath::real, ArithPath::fixed),
                         [](const auto& info) { return info.param == ArithPath::real ? "Real" : "Fixed"; });

// The escape test at its boundary: from z0 = 0 the first iterate is (cr, ci)
// and m = cr^2 + ci^2, so cr = 2 and ci near 2^-11 put m within a few ulps of
// 4 + 2^-22, where rounding m to single precision decides cplane-sw's escape.
TEST(EngineEscapeBoundary, EscapeTestNearFourInBothRules) {
  PointRow row;
  row.path = ArithPath::real;
  row.n = 3;
  float ci = std::ldexp(1.0f, -11);
  for (int k = 0; k < 6; ++k) ci = std::nextafter(ci, 0.0f);
  for (int k = 0; k < 13; ++k, ci = std::nextafter(ci, 1.0f)) {
    row.add(0, 0, 2.0f, ci);
    row.add(0, 0, 2.0f, -ci);
    row.add(0, 0, -2.0f, ci);
  }
  row.add(0, 0, 2.0f, 0);
  row.add(0, 0, std::nextafter(2.0f, 3.0f), 0);
  expect_all_engines_agree(row, "escape boundary");
}

// Fixed-point points at the edges of the 16-bit state the vector engine keeps:
// starts at and just past |X0| = 2^14 - 1, constants at and past |C| = 16 and
// far beyond (where 64 CR no longer fits in 32 bits; from 32 to 64 it would wrap,
// and there the kernel's own wrapping keeps some orbits in for a few iterations), an
// escape to |x| >= 4 (the words saturate), the first iterate x = y = -4 (the
// sum S is 2^31 and wraps, so it does not escape), and budgets that end on and
// around the engines' windows of iterations.
TEST(EngineFixedPath, EdgesOfTheSixteenBitState) {
  const float just_in = 16383.0f / 8192, just_out = 16384.0f / 8192;
  const float points[][4] = {
      {just_in, 0, -0.1f, 0.1f},          {-just_in, just_in, 0.2f, 0},   {just_out, 0, -0.1f, 0.1f},
      {0, -just_out, 0.3f, 0.1f},         {0, 0, 16.0f, 0},                {0, 0, 0, -16.0f},
      {0, 0, std::nextafter(16.0f, 17.0f), 0}, {0, 0, -16.5f, 3.0f},       {0, 0, 1.9f, 0},
      {0, 0, -4.0f, -4.0f},               {0, 0, 4.0f, 4.0f},              {0, 0, -1.99f, 0.01f},
      {0, 0, -0.1f, 0.65f},               {0, 0, -1.0f, 0},                {0.5f, 0.5f, -0.75f, 0.1f},
      {0, 0, 40.0f, 0},                   {just_in, just_in, -31.9f, 31.9f}, {0, 0, -2047.0f, 2047.0f},
      {0, 0, 33.5f, 0},                   {0, 0, 35.5f, 0},                {0, 0, -33.5f, 0},
      {0, 0, 0, 33.75f},
  };
  expect_engines_agree_at_budgets(points, ArithPath::fixed, {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 100, 4096}, 3);
}

// The real path's windows of iterations: counts 0 to 11 and 29 (each c on the
// axis from z0 = 0 ends at one of them), so that escapes fall on every
// iteration of a window and on a window's edge, at every budget up to 21; a
// period 2 orbit; and a point whose first iterate is small but whose values
// pass the float range soon after it escapes (z0 = 2^32 (1 + i),
// c = 0.25 - 2^65 i: it counts 1).
TEST(EngineRealPath, CountsAndBudgetsAtTheEdgesOfTheWindows) {
  const float points[][4] = {
      {0, 0, 2.01f, 0},  {0, 0, 1.01f, 0}, {0, 0, 0.69f, 0}, {0, 0, 0.54f, 0}, {0, 0, 0.46f, 0},
      {0, 0, 0.41f, 0},  {0, 0, 0.37f, 0}, {0, 0, 0.35f, 0}, {0, 0, 0.33f, 0}, {0, 0, 0.32f, 0},
      {0, 0, 0.31f, 0},  {0, 0, 0.30f, 0}, {0, 0, 0.26f, 0}, {0, 0, -1, 0},    {0x1p32f, 0x1p32f, 0.25f, -0x1p65f},
  };
  std::vector<int16_t> budgets;
  for (int16_t n = 1; n <= 21; ++n) budgets.push_back(n);
  expect_engines_agree_at_budgets(points, ArithPath::real, budgets, 5);
}

// A real constant (ci 0 or -0) with start values off the real axis: the orbits
// settle on the attracting fixed point near -0.366 (c = -0.5) or 0.276
// (c = 0.2), y shrinking by 0.73 or 0.55 at each iteration through the tiny and
// the subnormal doubles to 0; with the constant's imaginary part not 0, y never
// becomes tiny.
TEST(EngineRealPath, YShrinkingToZeroOnARealConstant) {
  for (const float ci : {0.0f, -0.0f, 0x1p-149f, 1e-30f}) {
    for (const float cr : {-0.5f, 0.2f}) {
      PointRow row;
      row.n = 32767;
      row.path = ArithPath::real;
      for (int k = 0; k < 96; ++k) {
        const float zr = -0.6f + 0.0093f * static_cast<float>(k);
        const float zi = k % 3 == 0 ? 0x1p-140f : 0.01f * static_cast<float>(k % 7 + 1);
        row.add(zr, k % 2 ? zi : -zi, cr, ci);
      }
      expect_all_engines_agree(row, "c " + std::to_string(cr) + " " + std::to_string(ci));
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Every row of one view, as the renderer hands them over.
TEST(EngineSelection, FastestEngineMatchesTheKernelOnAWholeView) {
  for (ArithPath path : {ArithPath::real, ArithPath::fixed}) {
    const RowEngine engine = fastest_engine(path);
    std::mt19937_64 rng(42);
    for (int r = 0; r < 30; ++r) {
      const PointRow row = random_view_row(rng, path, 320);
      const std::vector<uint8_t> expected = kernel_bands(row);
      std::vector<uint8_t> got(row.zr.size());
      engine(row.inputs(), got.data());
      ASSERT_EQ(got, expected) << "row " << r;
    }
  }
}

}  // namespace

namespace {
TEST(EngineSelection, SimdOffForcesThePerPointKernel) {
  switch_simd_off(true);
  EXPECT_EQ(fastest_engine(ArithPath::real), per_point_engine);
  EXPECT_EQ(fastest_engine(ArithPath::fixed), per_point_engine);
  switch_simd_off(false);
  EXPECT_NE(fastest_engine(ArithPath::fixed), per_point_engine);
}
}  // namespace
