// cplane's checked double-precision iteration (the AVX2 lanes, the portable
// one and the two-lane ones, with and without a fused multiply-add) against the
// same iteration in long double, on operands placed at the rounding boundaries
// its checks guard: t at a midpoint between floats, y' at a midpoint between
// doubles, m at 4, signed zeros and tiny values.
#if defined(CPLANE_ARITH_EXTENDED)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/checked/checked_step_avx2.h"
#include "fractal/engines/scalar/scalar_kernels.h"

namespace {

struct Operands {
  double x, y, cr, ci;  // x a float value
};

struct Expected {
  float t;
  double ny;
  bool escaped;
};

Expected extended_iteration(const Operands& o) {
  Expected e;
  e.t = static_cast<float>((static_cast<long double>(o.x) * o.x - static_cast<long double>(o.y) * o.y) + o.cr);
  e.ny = static_cast<double>((static_cast<long double>(o.x) * o.y) * 2.0 + o.ci);
  const double nx = e.t;
  e.escaped = static_cast<long double>(nx) * nx + static_cast<long double>(e.ny) * e.ny > 4.0;
  return e;
}

struct PathCounts {
  int fallbacks = 0;    // lanes done on the coprocessor
  int exact_lanes = 0;  // lanes whose y' the quick check left to the exact emulation
};

using CheckedSteps = void (*)(const double* x, const double* y, const double* cr, const double* ci, float* t,
                             double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
struct Implementation {
  const char* name;
  CheckedSteps steps;
  bool needs_avx2;
};
const Implementation implementations[] = {
    {"Avx2", checked_real_step_avx2, true},
    {"Avx2Windows", checked_real_step_avx2_windows, true},
    {"Portable", checked_portable_steps, false},
    {"Simd128", checked_simd128_steps, false},
    {"Simd128Windows", checked_simd128_steps_windows, false},
    {"Relaxed", checked_relaxed_steps, false},
    {"RelaxedWindows", checked_relaxed_steps_windows, false},
};
CheckedSteps checked_steps = nullptr;  // the implementation under test

// Runs the operands four at a time and compares every result bit for bit;
// returns how many lanes fell back to the coprocessor.
int expect_extended_results(const std::vector<Operands>& all, const std::string& what, PathCounts* counts = nullptr) {
  int fallbacks = 0, exact_lanes = 0;
  for (size_t first = 0; first + 4 <= all.size(); first += 4) {
    double x[4], y[4], cr[4], ci[4], ny[4];
    float t[4];
    bool escaped[4];
    for (int k = 0; k < 4; ++k) {
      const Operands& o = all[first + k];
      x[k] = o.x, y[k] = o.y, cr[k] = o.cr, ci[k] = o.ci;
    }
    checked_steps(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes);
    if (counts) counts->fallbacks = fallbacks, counts->exact_lanes = exact_lanes;
    for (int k = 0; k < 4; ++k) {
      const Expected e = extended_iteration(all[first + k]);
      const std::string where = what + " x " + std::to_string(x[k]) + " y " + std::to_string(y[k]);
      EXPECT_EQ(bits_of(t[k]), bits_of(e.t)) << where;
      EXPECT_EQ(bits_of(ny[k]), bits_of(e.ny)) << where;
      EXPECT_EQ(escaped[k], e.escaped) << where;
      if (testing::Test::HasFailure()) return fallbacks;
    }
  }
  return fallbacks;
}

// Whether the exact value `rounded` + `residue`, rounded to the double
// `rounded`, lies within 2^-9 of half an ulp of `rounded` from a midpoint
// between doubles.
bool near_a_midpoint(double residue, double rounded) {
  const double half = std::ldexp(1.0, std::ilogb(rounded) - 53);
  return std::fabs(std::fabs(residue) - half) <= std::ldexp(half, -9);
}

class CheckedStep : public testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    if (GetParam().needs_avx2 && !cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    checked_steps = GetParam().steps;
  }
  float random_float(double lo, double hi) {
    return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
  }
  double random_double(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int nudge() { return static_cast<int>(rng() % 7) - 3; }
  // x, y and a cr that puts (x*x - y*y) + cr within a few double ulps of the
  // midpoint below or above a random float.
  Operands t_near_a_midpoint(double x, double y, bool below) {
    const float f = random_float(-2, 2);
    const double mid = 0.5 * (static_cast<double>(f) + std::nextafter(f, below ? -INFINITY : INFINITY));
    const long double d = static_cast<long double>(x) * x - static_cast<long double>(y) * y;
    return {x, y, step_ulps(static_cast<double>(mid - d), nudge()), random_float(-1, 1)};
  }
  static double step_ulps(double v, int k) {
    for (; k > 0; --k) v = std::nextafter(v, INFINITY);
    for (; k < 0; ++k) v = std::nextafter(v, -INFINITY);
    return v;
  }
  std::mt19937_64 rng{2024};
};

// cr puts (x*x - y*y) + cr within a few double ulps of a midpoint between floats.
TEST_P(CheckedStep, TNearAMidpointBetweenFloats) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const double x = random_float(-2, 2), y = random_double(-2, 2);
    all.push_back(t_near_a_midpoint(x, y, n % 2 == 0));
  }
  EXPECT_GT(expect_extended_results(all, "t at a midpoint"), 0);
}

// The same inside the escape radius, where the windows' step bounds t's error
// by the radius rather than by the iterate itself: |z| up to 2, m up to 4.
TEST_P(CheckedStep, TNearAMidpointInsideTheEscapeRadius) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const double radius = n % 4 ? random_double(0, 2) : 2 * (1 - std::ldexp(random_double(0, 1), -40));
    const double angle = random_double(0, 6.283185307179586);
    const double x = static_cast<float>(radius * std::cos(angle)), y = radius * std::sin(angle);
    if (x * x + y * y > 4) continue;
    all.push_back(t_near_a_midpoint(x, y, n % 2 == 0));
  }
  EXPECT_GT(expect_extended_results(all, "t at a midpoint, |z| <= 2"), 0);
}

// A real constant (every ci 0, or -0): y' = round53(round64(2xy)), which the
// step of such rows checks from the product's own error. 2xy is drawn until it
// lies within 2^-9 of its ulp from a midpoint between doubles, on either
// side, also next to powers of two; a few are exact ties (x = 0.75 and an odd
// last bit of y).
TEST_P(CheckedStep, YNearAMidpointOnARealConstant) {
  std::vector<Operands> all;
  while (all.size() < 8000) {
    const bool tie = all.size() % 16 == 0;
    const double x = tie ? 0.75 : random_float(-2, 2);
    const double y = all.size() % 8 == 1 ? std::ldexp(1.0, static_cast<int>(rng() % 3)) / (2 * x) *
                                               (1 + std::ldexp(random_double(-1, 1), -30))
                                         : random_double(-2, 2);
    const double p = 2 * x * y;
    const double pe = std::fma(2 * x, y, -p);
    if (!tie && !near_a_midpoint(pe, p)) continue;
    const double ci = all.size() % 2 ? 0.0 : -0.0;
    all.push_back({x, y, random_float(-1, 1), ci});
  }
  PathCounts counts;
  expect_extended_results(all, "2xy at a midpoint, ci 0", &counts);
  EXPECT_GT(counts.exact_lanes, 0);
}

// A constant of single precision, as every row has (and, for the windows' step,
// of at least 2^-20): 2xy + ci is drawn until it lies within 2^-9 of half an
// ulp of y_q = round53(2xy + ci) from a midpoint between doubles, on either
// side, with ci from 2^-20 to 1 beside 2xy from tiny to 8, and ci cancelling
// part of 2xy.
TEST_P(CheckedStep, YNearAMidpointWithAFloatConstant) {
  std::vector<Operands> all;
  while (all.size() < 8000) {
    const double x = random_float(-2, 2);
    const double y = std::ldexp(random_double(-2, 2), -static_cast<int>(rng() % 24));
    // every other ci cancels part of 2xy, where ci - y_q is not a double
    const double ci = all.size() % 2
                          ? std::ldexp(random_float(0.5, 1), -static_cast<int>(rng() % 21)) * (rng() % 2 ? 1 : -1)
                          : -static_cast<float>(2 * x * y * random_double(0.3, 0.9));
    if (std::fabs(ci) < 0x1p-20) continue;
    // the residue 2xy + ci - y_q exactly, by the product's error and TwoSum
    const double yq = std::fma(2 * x, y, ci), p = 2 * x * y, pe = std::fma(2 * x, y, -p);
    const double s = p + ci, bv = s - p, e1 = (p - (s - bv)) + (ci - bv);
    const double residue = (s - yq) + (e1 + pe);
    if (!near_a_midpoint(residue, yq)) continue;
    all.push_back({x, y, random_float(-1, 1), ci});
  }
  PathCounts counts;
  expect_extended_results(all, "2xy + ci at a midpoint, ci a float", &counts);
  EXPECT_GT(counts.exact_lanes, 0);
}

// ci puts fl64(2xy) + ci within a few 2^-64 steps of a midpoint between doubles,
// on either side of ordinary doubles and of powers of two.
TEST_P(CheckedStep, YNearAMidpointBetweenDoubles) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const double x = random_float(-2, 2);
    // Every fourth y puts 2xy next to a power of two, where the spacing of the
    // doubles below is half that above.
    const double y =
        n % 4 ? random_double(-2, 2)
              : std::ldexp(1.0, static_cast<int>(rng() % 4)) / (2 * x) * (1 + std::ldexp(random_double(-1, 1), -20));
    const long double p2 = (static_cast<long double>(x) * y) * 2.0L;
    const double near = n % 4 ? static_cast<double>(p2 * (1.0L + std::ldexp(random_double(-1, 1), -12)))
                              : std::copysign(std::ldexp(1.0, std::ilogb(static_cast<double>(p2) * (1 + 0x1p-18))),
                                              static_cast<double>(p2));
    const long double mid =
        0.5L * (static_cast<long double>(near) + std::nextafter(near, n % 2 ? INFINITY : -INFINITY));
    const double ci = step_ulps(static_cast<double>(mid - p2), nudge());
    all.push_back({x, y, random_float(-1, 1), ci});
  }
  EXPECT_GT(expect_extended_results(all, "y at a midpoint"), 0);
}

// 2xy + ci placed at 2^-66 to 2^-60 of its size from a midpoint between
// doubles, on either side, also just below a power of two (where the doubles
// are half as far apart): around the quick check's margin, where it must hand
// the closest lanes to the exact emulation (a margin too small lets the
// kernel's second rounding disagree with the single one).
TEST_P(CheckedStep, YAroundTheQuickChecksMargin) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const double x = random_float(-2, 2), y = random_double(-2, 2);
    const long double p2 = (static_cast<long double>(x) * y) * 2.0L;
    const bool power_of_two = n % 4 == 0;
    const double near = power_of_two ? std::copysign(std::ldexp(1.0, std::ilogb(static_cast<double>(p2)) + 1),
                                                     static_cast<double>(p2))
                                     : static_cast<double>(p2 * (1.0L + std::ldexp(random_double(-1, 1), -12)));
    const double neighbour = power_of_two || n % 2 ? std::nextafter(near, 0.0) : std::nextafter(near, 2 * near);
    const long double mid = 0.5L * (static_cast<long double>(near) + neighbour);
    const long double offset = std::ldexp(static_cast<long double>(mid), -60 - static_cast<int>(rng() % 7)) *
                               random_double(-1, 1);
    all.push_back({x, y, random_float(-1, 1), static_cast<double>(mid + offset - p2)});
  }
  PathCounts counts;
  expect_extended_results(all, "y around the margin", &counts);
  EXPECT_LT(counts.exact_lanes, 39000);
}

// The quick check's margin where each of its terms is the one that matters.
//
// |y_q| dominates where 2xy is tiny beside ci: ci = 1 + j ulp (j even) and
// 2xy = y = 2^-53 + delta put v = 2xy + ci just above the midpoint between ci
// and the next double. With delta below 2^-64 (half a step of the extended
// format there) the kernel's round64 lands on the midpoint itself and the tie
// goes to even, to ci, while round53(v) is the double above: the check must
// leave these lanes to the exact emulation. With delta a little above 2^-64 the
// kernel's rounding stays above the midpoint and the quick value is right: the
// check must take them (a margin twice as wide would not). (t = 0.25 - y^2
// is never near a midpoint between floats here.)
TEST_P(CheckedStep, YQuickCheckMarginWhereTheResultDominates) {
  std::vector<Operands> inside, outside;
  for (int n = 0; n < 4000; ++n) {
    const double ci = 1 + std::ldexp(static_cast<double>(2 * (rng() % (1 << 20))), -52);
    const int scale = static_cast<int>(rng() % 7) - 3;
    const double sign = n % 2 ? 1.0 : -1.0;
    const double below = 0x1p-53 + 0x1p-64 - std::ldexp(1.0, -65 - static_cast<int>(rng() % 40));
    const double above = 0x1p-53 + 0x1p-64 + std::ldexp(1.0, -74 + static_cast<int>(rng() % 4));
    inside.push_back({0.5, sign * std::ldexp(below, scale), 0.0, sign * std::ldexp(ci, scale)});
    outside.push_back({0.5, sign * std::ldexp(above, scale), 0.0, sign * std::ldexp(ci, scale)});
  }
  for (const Operands& o : inside) {  // the cases are what they claim to be
    ASSERT_EQ(extended_iteration(o).ny, o.ci);
    ASSERT_NE(std::fma(2 * o.x, o.y, o.ci), o.ci);
  }
  PathCounts counts;
  expect_extended_results(inside, "y' rounded by the kernel onto a midpoint", &counts);
  EXPECT_EQ(counts.exact_lanes, static_cast<int>(inside.size()));
  PathCounts outside_counts;
  expect_extended_results(outside, "y' just beyond the quick check's margin", &outside_counts);
  EXPECT_EQ(outside_counts.exact_lanes, 0);
  EXPECT_EQ(outside_counts.fallbacks, 0);
}

// |p| dominates where 2xy and ci cancel: ci = -p + k ulp(p) leaves
// v = k ulp(p) + pe, where pe = 2xy - p. The kernel's first rounding replaces pe
// by pe rounded to 64 bits of 2xy, which moves v by many of its own ulps, so
// the quick value is wrong nearly always; only the |p| term of the margin,
// far larger than v's gaps, keeps it out.
TEST_P(CheckedStep, YQuickCheckMarginWhereTheProductDominates) {
  std::vector<Operands> all;
  int differing = 0;
  for (int n = 0; n < 4000; ++n) {
    const double x = random_float(-2, 2), y = random_double(-2, 2);
    const double p = 2 * x * y;
    const double k = static_cast<double>(rng() % 2 ? rng() % 4 : rng() % (1 << 20));
    const double ci = -p + k * std::ldexp(1.0, std::ilogb(p) - 52);
    const Operands o{x, y, random_float(-1, 1), ci};
    differing += std::fma(2 * x, y, ci) != extended_iteration(o).ny;
    all.push_back(o);
  }
  EXPECT_GT(differing, 3000);
  expect_extended_results(all, "2xy and ci cancelling");
}

// y_q a power of two 2^E with v = 2xy + ci just above the midpoint below it,
// by less than 2^(E-65): there the gap below y_q is half the gap above, and
// the quick check must measure its margin from the gap below. With ci a
// small float (about -2^(E-50), its bits below 2xy's 64-bit grid) the
// kernel's first rounding of 2xy in [2^E, 2^(E+1)), by up to 2^(E-64), often
// takes w = round64(2xy) + ci far enough below the midpoint for the double
// below 2^E. 2xy is drawn (x a float, y the target over 2x) until it lands.
TEST_P(CheckedStep, YJustAboveTheMidpointBelowAPowerOfTwo) {
  std::vector<Operands> all;
  int below = 0;
  while (all.size() < 400) {
    const double x = random_float(0.5, 1);
    const double ci = -static_cast<double>(random_float(1, 2)) * 0x1p-50;
    const double y = (1 - 0x1p-54 - ci) / (2 * x);
    const double p = 2 * x * y, pe = std::fma(2 * x, y, -p);
    // v - (1 - 2^-54), exact in long double
    const long double above_mid = ((static_cast<long double>(p - 1) + ci) + 0x1p-54L) + pe;
    if (!(above_mid > 0 && above_mid < 0x1p-65L)) continue;
    const int scale = static_cast<int>(rng() % 9) - 4;
    const double sign = all.size() % 2 ? 1.0 : -1.0;
    const Operands o{x, sign * std::ldexp(y, scale), 0.0, sign * std::ldexp(ci, scale)};
    ASSERT_EQ(std::fma(2 * o.x, o.y, o.ci), sign * std::ldexp(1.0, scale));
    below += std::fabs(extended_iteration(o).ny) < std::ldexp(1.0, scale);
    all.push_back(o);
  }
  EXPECT_GT(below, 40);  // the cases are what they claim to be
  expect_extended_results(all, "y_q a power of two, v above the midpoint below it");
}

// Operands with few significant bits, as in an orbit's first iterations, where
// 2xy + ci is often exactly halfway between two doubles (or between two
// extended values) and only exact rounding decides, and 2xy next to a power of
// two; then ordinary operands, which must rarely fall back.
TEST_P(CheckedStep, FewBitOperandsWithExactTies) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const int y_bits = 20 + static_cast<int>(rng() % 34);
    const double y = std::ldexp(std::round(std::ldexp(random_double(-2, 2), y_bits)), -y_bits);
    all.push_back({random_float(-2, 2), y, random_float(-2, 2), random_float(-2, 2)});
  }
  // 2xy within an ulp of a power of two, where the extended values are twice as
  // dense below it as above.
  for (int n = 0; n < 40000; ++n) {
    const double x = random_float(0.5, 2);
    const double y = step_ulps(std::ldexp(1.0, static_cast<int>(rng() % 3)) / (2 * x), nudge());
    all.push_back({x, y, 0.0, n % 2 ? 0.0 : std::ldexp(random_float(-1, 1), -60)});
  }
  expect_extended_results(all, "few-bit operands");
  std::vector<Operands> ordinary;
  for (int n = 0; n < 40000; ++n)
    ordinary.push_back({random_float(-2, 2), random_double(-2, 2), random_float(-2, 2), random_float(-2, 2)});
  PathCounts counts;
  expect_extended_results(ordinary, "ordinary operands", &counts);
  EXPECT_LT(counts.fallbacks, 40);
  EXPECT_LT(counts.exact_lanes, 2000);  // the quick check takes nearly all
}

// From z = 0 the iterate is (cr, ci) itself; placed a few ulps from |z|^2 = 4.
TEST_P(CheckedStep, EscapeTestNearFour) {
  std::vector<Operands> all;
  for (int n = 0; n < 40000; ++n) {
    const float t = random_float(-2, 2);
    const double target = std::sqrt(4.0 - static_cast<double>(t) * t) * (n % 2 ? 1 : -1);
    all.push_back({0.0, 0.0, t, step_ulps(target, nudge())});
  }
  all.push_back({0.0, 0.0, -2.0, 0.0});  // m exactly 4
  all.push_back({0.0, 0.0, 2.0, 0.0});
  all.push_back({0.0, 0.0, 0.0, 2.0});
  all.push_back({0.0, 0.0, 0.0, -2.0});
  EXPECT_GT(expect_extended_results(all, "m near 4"), 0);
}

// Signed zeros in every place, tiny and subnormal y, and ordinary values.
TEST_P(CheckedStep, ZerosTinyValuesAndOrdinaryOperands) {
  const double specials[] = {0.0, -0.0, 0x1p-149, -0x1p-149, 0x1p-1074, -0x1p-900, 0x1p-799, 1.5, -0.75};
  std::vector<Operands> all;
  for (double x : specials)
    for (double y : specials)
      for (double c : {0.0, -0.0, 0.25, -1.0}) {
        const double xf = static_cast<float>(x);
        all.push_back({xf, y, c, c});
        all.push_back({xf, y, -c, 0.0});
        all.push_back({xf, y, 0.0, -c});
      }
  for (int n = 0; n < 4000; ++n)
    all.push_back({random_float(-2, 2), random_double(-2, 2), random_float(-2, 2), random_float(-2, 2)});
  while (all.size() % 4) all.push_back({0, 0, 0, 0});
  expect_extended_results(all, "specials");
}

INSTANTIATE_TEST_SUITE_P(Implementations, CheckedStep, testing::ValuesIn(implementations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
