// The escape-time kernel: both arithmetic paths, the band of a count, the limits
// of the fixed-point conversion and the real path's overflow, and the points
// where cplane and cplane-sw count differently.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "common/arith.h"
#include "common/view_state.h"
#include "fractal/escape_band.h"
#include "fractal_reference.h"
#include "program/program_session.h"

namespace {

constexpr char fixed_switch = '1';

struct PathCase {
  const char* name;
  float zr, zi, cr, ci;
  int16_t n;
  int16_t real_count, fixed_count;
  Band real_band, fixed_band;
};

// Counts and bands that both paths must give in both programs.
const PathCase path_cases[] = {
    // the tip: m is exactly 4.0 every time (real); S = 2^28 at once (fixed)
    {"tip", 0, 0, -2, 0, 32, 32, 0, 31, 0},
    // iterates 1, 2, 5 (real); 2 already has S = 2^28 (fixed)
    {"one", 0, 0, 1, 0, 32, 2, 1, 2, 1},
    // escapes at once (real); the squares wrap negative twice first (fixed)
    {"wrapping", 0, 0, 5.6568603515625f, 0, 32, 0, 2, 0, 2},
    {"zero", 0, 0, 0, 0, 32, 32, 32, 31, 31},
    {"zero budget 1", 0, 0, 0, 0, 1, 1, 1, 31, 31},
    {"zero budget 32767", 0, 0, 0, 0, 32767, 32767, 32767, 31, 31},
    {"one budget 8", 0, 0, 1, 0, 8, 2, 1, 8, 4},
    {"one budget 1", 0, 0, 1, 0, 1, 1, 1, 31, 31},
    {"negative budget", 0, 0, 1, 0, -5, 0, 0, 0, 0},
    {"negative budget, inside", 0, 0, 0, 0, -5, 0, 0, 0, 0},
    // no iteration runs: the count equals the budget, as for a point that never escapes
    {"budget 0", 0, 0, 1, 0, 0, 0, 0, 31, 31},
    // z0 itself is never tested
    {"z0 beyond the bound", 3, 0, 0, 0, 32, 0, 0, 0, 0},
    // c = -1: z cycles 0, -1, 0, ... exactly in both paths
    {"cycle", 0, 0, -1, 0, 100, 100, 100, 31, 31},
};

class KernelPaths : public ::testing::TestWithParam<PathCase> {
 protected:
  HeadlessSession session = program_session();
};

TEST_P(KernelPaths, RealPath) {
  const PathCase& c = GetParam();
  EXPECT_EQ(real_escape_count(c.zr, c.zi, c.cr, c.ci, c.n), c.real_count);
  EXPECT_EQ(escape_band(c.zr, c.zi, c.cr, c.ci, c.n), c.real_band);
}

TEST_P(KernelPaths, FixedPath) {
  const PathCase& c = GetParam();
  view_state.arith_switch = fixed_switch;
  EXPECT_EQ(fixed_escape_count(c.zr, c.zi, c.cr, c.ci, c.n), c.fixed_count);
  EXPECT_EQ(escape_band(c.zr, c.zi, c.cr, c.ci, c.n), c.fixed_band);
}

INSTANTIATE_TEST_SUITE_P(Cases, KernelPaths, ::testing::ValuesIn(path_cases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(KernelSwitch, OnlyTheCharacterOneSelectsFixedPoint) {
  HeadlessSession session = program_session();
  // c = 1 counts 2 on the real path and 1 on the fixed path
  for (char sw : {'\0', '0', '2', 'f', '-'}) {
    view_state.arith_switch = sw;
    EXPECT_EQ(escape_band(0, 0, 1, 0, 32), 2) << "switch " << int(sw);
  }
  view_state.arith_switch = fixed_switch;
  EXPECT_EQ(escape_band(0, 0, 1, 0, 32), 1);
}

// One fixed-point iteration written independently: 64-bit products and
// explicit reduction modulo 2^32, shifts as floor division.
struct FixedZ {
  int64_t x, y, s;
};
int64_t wrap32(int64_t v) {
  v &= 0xFFFFFFFFLL;
  return v >= 0x80000000LL ? v - 0x100000000LL : v;
}
int64_t floor_shift(int64_t v, int k) {
  const int64_t d = int64_t{1} << k;
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}
FixedZ fixed_step(FixedZ z, int64_t cr, int64_t ci) {
  const int64_t nx = floor_shift(wrap32(floor_shift(wrap32(z.x * z.x - z.y * z.y), 6) + cr), 7);
  const int64_t ny = floor_shift(wrap32(floor_shift(wrap32(2 * wrap32(z.x * z.y)), 6) + ci), 7);
  return {nx, ny, wrap32(wrap32(nx * nx) + wrap32(ny * ny))};
}

TEST(KernelFixed, WrappedSquaresDoNotEscapeUntilTheSumIsPositive) {
  HeadlessSession session = program_session();
  view_state.arith_switch = fixed_switch;
  const int64_t cr = static_cast<int32_t>(fixed_from_scaled(5.6568603515625 * 1048576.0));
  ASSERT_EQ(cr, 5931648);
  const FixedZ expected[] = {{46341, 0, -2147479015}, {-215803, 0, -673705447}, {-35899, 0, 1288738201}};
  FixedZ z{0, 0, 0};
  for (const FixedZ& e : expected) {
    z = fixed_step(z, cr, 0);
    EXPECT_EQ(z.x, e.x);
    EXPECT_EQ(z.s, e.s);
  }
  // The kernel's own decisions: no escape after the first two iterates, escape at the third.
  const int16_t counts_by_budget[] = {0, 1, 2, 2, 2};
  for (int16_t n = 0; n <= 4; ++n)
    EXPECT_EQ(fixed_escape_count(0, 0, 5.6568603515625, 0, n), counts_by_budget[n]) << "budget " << n;
}

TEST(KernelFixed, AgreesWithAnIndependentIterationOverManyPoints) {
  HeadlessSession session = program_session();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-2.5f, 2.5f);
  for (int k = 0; k < 3000; ++k) {
    const float zr = k % 3 ? 0.0f : coordinate(random) / 4, zi = k % 3 ? 0.0f : coordinate(random) / 4;
    const float cr = coordinate(random), ci = coordinate(random);
    const int64_t cr_fixed = static_cast<int32_t>(fixed_from_scaled(double{cr} * 1048576.0));
    const int64_t ci_fixed = static_cast<int32_t>(fixed_from_scaled(double{ci} * 1048576.0));
    FixedZ z{static_cast<int32_t>(fixed_from_scaled(double{zr} * 8192.0)),
             static_cast<int32_t>(fixed_from_scaled(double{zi} * 8192.0)), 0};
    int16_t expected = 0;
    while (expected < 200) {
      z = fixed_step(z, cr_fixed, ci_fixed);
      if (floor_shift(z.s, 26) > 3) break;
      ++expected;
    }
    ASSERT_EQ(fixed_escape_count(zr, zi, cr, ci, 200), expected) << zr << " " << zi << " " << cr << " " << ci;
  }
}

TEST(KernelFixed, ConversionTruncatesTowardZero) {
  HeadlessSession session = program_session();
  struct {
    double value, scale;
    int32_t fixed;
  } const cases[] = {
      {-0.5 / 8192, 8192, 0},  // not -1
      {0.5 / 8192, 8192, 0},
      {-1.5, 1, -1},
      {double{-0.7f}, 1048576, -734003},
      {double{0.7f}, 1048576, 734003},
      {-2.0, 8192, -16384},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int32_t>(fixed_from_scaled(c.value * c.scale)), c.fixed) << c.value;
}

struct ConversionCase {
  double scaled;
  bool x87_reports;  // cplane: a domain error from a magnitude of 2^63
  uint32_t x87_bits;
  bool sw_reports;   // cplane-sw: an overflow from a magnitude of 2^32
  uint32_t sw_bits;
};
const ConversionCase conversion_cases[] = {
    {0x1p31, false, 0x80000000u, false, 0x80000000u},
    {0x1p32 - 1, false, 0xFFFFFFFFu, false, 0xFFFFFFFFu},
    {-(0x1p32 - 1), false, 1u, false, 1u},
    {0x1p32, false, 0u, true, 0},
    {-0x1p32, false, 0u, true, 0},
    {0x1p32 + 5, false, 5u, true, 0},
    {0x1p52 + 12345, false, 12345u, true, 0},
    {-(0x1p52 + 12345), false, 0xFFFFFFFFu - 12344u, true, 0},
    {0x1p63 - 1024, false, 0xFFFFFC00u, true, 0},
    {0x1p63, true, 0, true, 0},
    {-0x1p63, true, 0, true, 0},
    {0x1p70, true, 0, true, 0},
};

TEST(KernelFixed, ConversionLimitsOfThisProgram) {
  for (const ConversionCase& c : conversion_cases) {
    auto session = program_session();
    const bool reports = arith_is_extended ? c.x87_reports : c.sw_reports;
    uint32_t bits = 0;
    const int status = session.run([&] { bits = fixed_from_scaled(c.scaled); });
    if (reports) {
      EXPECT_EQ(status, 3) << c.scaled;
      EXPECT_EQ(session.last_error(),
                arith_is_extended ? "Floating point error: Domain." : "Floating point error: Overflow.")
          << c.scaled;
    } else {
      EXPECT_EQ(status, 0) << c.scaled;
      EXPECT_EQ(bits, arith_is_extended ? c.x87_bits : c.sw_bits) << c.scaled;
    }
  }
}

TEST(KernelFixed, LargeParametersKeepTheLowBitsOrEndTheProgram) {
  struct {
    float zr, cr;
    int x87_status;  // 0: band 31, computed from the wrapped value
    int sw_status;
  } const cases[] = {
      {524288.5f, 0, 0, 3},  // scaled 2^32 + 4096: z0 wraps to 0.5
      {0, 4096, 0, 3},       // scaled 2^32: c wraps to 0
      {0x1p50f, 0, 3, 3},     // scaled 2^63
  };
  for (const auto& c : cases) {
    auto session = program_session();
    view_state.arith_switch = fixed_switch;
    Band band = -1;
    const int status = session.run([&] { band = escape_band(c.zr, 0, c.cr, 0, 32); });
    EXPECT_EQ(status, arith_is_extended ? c.x87_status : c.sw_status) << c.zr << " " << c.cr;
    if (status == 0) {
      EXPECT_EQ(band, 31);
    }
  }
}

TEST(KernelReal, OverflowOfTheRealPartEndsTheProgramInBothPrograms) {
  struct {
    float zr, zi;
    bool reports;
  } const cases[] = {
      {0x1p64f, 0, true},                        // zr^2 = 2^128
      {std::nextafter(0x1p64f, 0.0f), 0, false},  // zr^2 fits; escapes at once
      {-0x1p64f, 0, true},
      {0, 0x1p64f, true},  // -zi^2
      {0x1p64f, 0x1p64f, false},  // the squares cancel; y is then far out and the point escapes
  };
  for (const auto& c : cases) {
    auto session = program_session();
    int16_t count = -1;
    const int status = session.run([&] { count = real_escape_count(c.zr, c.zi, 0, 0, 32); });
    if (c.reports) {
      EXPECT_EQ(status, 3) << c.zr << " " << c.zi;
      EXPECT_EQ(session.last_error(), "Floating point error: Overflow.");
    } else {
      EXPECT_EQ(status, 0) << c.zr << " " << c.zi;
      EXPECT_EQ(count, 0);
    }
  }
}

// The boundary of a store to single precision, to one step of each type: from
// halfway between the largest float and 2^128 up, a store rounds to infinity
// and ends the program; NaN stores as NaN.
TEST(KernelReal, FloatStoreOverflowsFromHalfwayAboveTheLargestFloat) {
  const double bound = 0x1.ffffffp127;
  const long double wide_bound = bound;
  struct {
    long double v;
    bool too_large;
  } const wide[] = {
      {wide_bound, true},
      {std::nextafter(wide_bound, 0.0L), false},
      {std::nextafter(wide_bound, static_cast<long double>(INFINITY)), true},
      {-wide_bound, true},
      {-std::nextafter(wide_bound, 0.0L), false},
      {FLT_MAX, false},
      {static_cast<long double>(INFINITY), true},
      {static_cast<long double>(NAN), false},
  };
  struct {
    double v;
    bool too_large;
  } const narrow[] = {
      {bound, true},
      {std::nextafter(bound, 0.0), false},
      {std::nextafter(bound, INFINITY), true},
      {-bound, true},
      {-std::nextafter(bound, 0.0), false},
      {FLT_MAX, false},
      {-INFINITY, true},
      {NAN, false},
  };
  const auto store_reports = [](auto v) {
    auto session = program_session();
    return session.run([&] { store_float(v); }) == 3;
  };
  for (const auto& c : wide) {
    EXPECT_EQ(too_large_for_float(c.v), c.too_large) << std::hexfloat << c.v;
    EXPECT_EQ(store_reports(c.v), c.too_large) << std::hexfloat << c.v;
  }
  for (const auto& c : narrow) {
    EXPECT_EQ(too_large_for_float(c.v), c.too_large) << std::hexfloat << c.v;
    EXPECT_EQ(store_reports(c.v), c.too_large) << std::hexfloat << c.v;
  }
}

TEST(KernelReal, AgreesWithThisProgramsRuleOverManyPoints) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
  for (int k = 0; k < 4000; ++k) {
    const float zr = k % 2 ? 0.0f : coordinate(random) / 2, zi = k % 2 ? 0.0f : coordinate(random) / 2;
    const float cr = coordinate(random) * 0.7f - 0.5f, ci = coordinate(random) * 0.6f;
    const int16_t expected = arith_is_extended ? extended_rule_count(zr, zi, cr, ci, 300)
                                               : software_rule_count(zr, zi, cr, ci, 300);
    ASSERT_EQ(real_escape_count(zr, zi, cr, ci, 300), expected) << zr << " " << zi << " " << cr << " " << ci;
  }
}

struct DifferingPoint {
  const char* how;
  float zr, zi, cr, ci;
  int16_t n;
  int16_t x87_count, sw_count;
};
const DifferingPoint differing_points[] = {
    // Found by DISABLED_SearchForDifferingPoints (random Mandelbrot points in
    // [-2.2, 0.8] x [0, 1.3], budget 64): an ordinary point of the plane.
    {"random search", 0, 0, -0x1.6de12cp-1f, 0x1.5701bep-2f, 64, 21, 22},
    // The first iterate is c itself, the same in both; m = cr^2 + ci^2 is 4 +
    // 2.1e-7, above 4 unrounded, exactly 4.0 once rounded to float (cplane-sw).
    {"m rounded to float", 0, 0, 0x1.efbdecp+0f, 0x1p-1f, 32, 0, 1},
    // zr^2 + cr = 1 + 3 * 2^-11 + 9 * 2^-24 + 2^-60: a float midpoint plus a
    // trace. cplane rounds it once, up; cplane-sw's double sum drops the trace
    // and the tie goes to even, down. With ci chosen so that m straddles 4, the
    // larger x escapes at once; cplane-sw's m stays below 4 even in double.
    // m = 4 + 2^-22 exactly, the midpoint between 4 and the next float: above 4
    // unrounded, 4.0 once rounded to float (the tie goes to even).
    {"m at the float midpoint above 4", 0, 0, 2, 0x1p-11f, 32, 0, 1},
    // m = 4 + 2^-22 + 2^-40 (in double): just past the midpoint, so it rounds up
    // to the next float and escapes at once in both.
    {"m just past the float midpoint", 0, 0, 2, 0x1.00002p-11f, 32, 0, 0},
    {"t rounded once or twice", 0x1.003p+0f, 0, 0x1p-60f, 0x1.bb302ep+0f, 32, 0, 1},
};

TEST(KernelReal, PointsWhereTheProgramsCountDifferently) {
  for (const DifferingPoint& p : differing_points) {
    EXPECT_EQ(extended_rule_count(p.zr, p.zi, p.cr, p.ci, p.n), p.x87_count) << p.how;
    EXPECT_EQ(software_rule_count(p.zr, p.zi, p.cr, p.ci, p.n), p.sw_count) << p.how;
    EXPECT_EQ(real_escape_count(p.zr, p.zi, p.cr, p.ci, p.n), arith_is_extended ? p.x87_count : p.sw_count)
        << p.how;
  }
  const double m = double{0x1.efbdecp+0f} * 0x1.efbdecp+0f + 0.25;
  EXPECT_GT(m, 4.0);
  EXPECT_EQ(static_cast<float>(m), 4.0f);
}

TEST(KernelBand, OfCount) {
  struct {
    int16_t n;
    std::vector<std::pair<int16_t, Band>> count_band;
  } const cases[] = {
      {8, {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 16}, {5, 20}, {6, 24}, {7, 28}, {8, 31}}},
      {100, {{0, 0}, {50, 16}, {96, 30}, {97, 31}, {98, 31}, {99, 31}, {100, 31}}},
      {2048, {{1500, 23}, {2047, 31}, {2048, 31}, {63, 0}, {64, 1}}},
      {1, {{0, 0}, {1, 31}}},
      {32767, {{32767, 31}, {32766, 31}, {1024, 1}, {1023, 0}}},
      {0, {{0, 31}}},
      {-5, {{0, 0}}},
  };
  for (const auto& c : cases)
    for (const auto& [count, band] : c.count_band)
      EXPECT_EQ(band_of_count(count, c.n), band) << "count " << count << " budget " << c.n;
}

TEST(KernelBand, StaysWithinTheBandsForEveryBudget) {
  for (int n = 1; n <= 32767; ++n)
    for (int count : {0, n / 2, n - 1, n}) {
      const Band b = band_of_count(static_cast<int16_t>(count), static_cast<int16_t>(n));
      ASSERT_GE(b, 0);
      ASSERT_LE(b, 31);
    }
}

// The search that found the first of differing_points. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Search*'.
TEST(KernelReal, DISABLED_SearchForDifferingPoints) {
  std::mt19937 random(1);
  std::uniform_real_distribution<float> real_part(-2.2f, 0.8f), imaginary_part(0.0f, 1.3f);
  int found = 0;
  for (long k = 0; k < 300000000 && found < 8; ++k) {
    const float cr = real_part(random), ci = imaginary_part(random);
    const int16_t a = extended_rule_count(0, 0, cr, ci, 64), b = software_rule_count(0, 0, cr, ci, 64);
    if (a != b) {
      std::printf("cr %a ci %a: cplane %d, cplane-sw %d\n", cr, ci, a, b);
      ++found;
    }
  }
  // zr = 1 + j 2^-12 (j odd) makes zr^2 a float midpoint; cr = 2^-60 is the trace.
  for (int j = 1, shown = 0; j < 1700 && shown < 4; j += 2) {
    const float zr = 1.0f + static_cast<float>(j) * 0x1p-12f, cr = 0x1p-60f;
    const double sw_x = static_cast<float>(double{zr} * zr + cr);
    float ci = std::nextafter(std::sqrt(static_cast<float>(4.0 - sw_x * sw_x)), 0.0f);
    for (int k = 0; k < 8; ++k, ci = std::nextafter(ci, 4.0f)) {
      const int16_t a = extended_rule_count(zr, 0, cr, ci, 32), b = software_rule_count(zr, 0, cr, ci, 32);
      if (a != b && sw_x * sw_x + double{ci} * ci <= 4.0) {
        std::printf("zr %a cr %a ci %a: cplane %d, cplane-sw %d\n", zr, cr, ci, a, b);
        ++shown;
      }
    }
  }
}

}  // namespace
