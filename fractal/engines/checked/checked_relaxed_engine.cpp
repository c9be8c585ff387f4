// cplane's real-path row engine on vectors of two doubles with a fused
// multiply-add (double2.h's fused_madd: WebAssembly relaxed SIMD's
// f64x2.relaxed_madd, used only where fused_madd_fuses() showed that it
// fuses). The AVX2 engine's y' check on two lanes (checked_engine_avx2.cpp,
// whose opening comment proves it): the quick y_q = fma(2x, y, ci), the
// residue 2xy + ci - y_q from one more fused operation and TwoSum, and the
// margins of its half gap q and of |ci - y_q|; and its check of t, the two
// roundings to float of td -+ e compared bit for bit. The bounds e of t's
// error, the exact emulation of y' and the fallback are those of the engine
// without fused operations (checked_simd128_engine.cpp, checked_lanes2.h), and
// so is the driver, here with three vectors, six lanes: since the step takes
// the escape test on its cold path, three are faster under V8 on x86-64 than
// two on the rows that settle late (bench/README.md).
#if defined(CPLANE_ARITH_EXTENDED)
#include <cstdint>

#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/checked/checked_lanes2.h"
#include "fractal/engines/portable_engines.h"

namespace {

constexpr int vectors = 3;

// -|v|, by setting the sign bit
inline f64x2 minus_abs_of(f64x2 v) { return doubles_of(bits_of(v) | splat_bits(INT64_MIN)); }

// y' and whether it is proven, as the AVX2 engine's quick check gives them.
struct QuickY {
  f64x2 y;
  i64x2 sure;
};

// With CiKind::nonzero, y must be 0 or at least 2^-500 in magnitude in every
// lane (the driver's live lanes are); with CiKind::large every |ci| at least
// 2^-25 and a float; with CiKind::all_zero every ci 0. A NaN anywhere fails
// the comparisons, so it is never proven.
template <CiKind ci_kind>
inline QuickY quick_y(f64x2 x2, f64x2 y, f64x2 ci) {
  QuickY r;
  r.y = fused_madd(x2, y, ci);  // round53(2xy + ci)
  // q: half the smaller of y_q's two gaps, times L = 1 - 2^-11 (1 + 2^-20)
  const f64x2 half_gap = exponent_of(r.y * splat(0x1.fffffffffffffp-54));
  const f64x2 gap_left = splat(0x1.ffbffffcp-1);
  if constexpr (ci_kind == CiKind::all_zero) {
    const f64x2 residue = fused_madd(x2, y, -r.y);  // 2xy - y_q, exact
    r.sure = fused_madd(half_gap, gap_left, minus_abs_of(residue)) >= splat(0);
  } else {
    // ci - y_q = d + d_error (TwoSum; where every |ci| >= 2^-25, Fast2Sum's
    // d_error = -(y_q + (d - ci)) is exact), and 2xy + ci - y_q = fl(2xy + d) + d_error
    const f64x2 d = ci - r.y;
    const f64x2 from_ci = d - ci;
    f64x2 residue;
    if constexpr (ci_kind == CiKind::large) {
      residue = fused_madd(x2, y, d) - (r.y + from_ci);
    } else {
      const f64x2 d_error = (ci - (d - from_ci)) - (r.y + from_ci);
      residue = fused_madd(x2, y, d) + d_error;
    }
    const f64x2 room = fused_madd(half_gap, gap_left, minus_abs_of(residue));
    // c = 2^-64 (1 + 2^-20): room - |d| c, rounded once
    r.sure = fused_madd(abs_of(d), splat(-0x1.00001p-64), room) >= splat(0);
  }
  return r;
}

// One checked iteration of two lanes: t checked as the AVX2 engine checks it
// (with e from first_bound or window_bound), y' by quick_y, by exact_y where
// that left it unproven, the extended type where that fails too or anything
// else is unproven. Only the lanes in `live` (a bit mask) may fall back. As
// in the AVX2 engine, a live lane whose m is below 4 - 2^-48 neither escapes
// nor is undecided: the hot path compares m once, and the escape test and
// every unproven lane take one cold path.
template <CiKind ci_kind>
inline Next2 checked_step(const State2& z, f64x2 cr, f64x2 ci, f64x2 e, int live, int& exact_lanes,
                          int& fallbacks) {
  const f64x2 x = z.x, y = z.y;
  const f64x2 td = fused_madd(x, x, -z.yy) + cr;  // x*x is exact: (xx - yy) + cr
  // both roundings the same float, bit for bit (-0 is not +0), compared as
  // the doubles they widen to
  const f64x2 t_low = rounded_to_float(td - e);
  const f64x2 t_high = rounded_to_float(td + e);
  const i64x2 t_sure = bits_of(t_low) == bits_of(t_high);
  const f64x2 x2 = x + x;
  const QuickY q = quick_y<ci_kind>(x2, y, ci);
  i64x2 operands = splat_bits(-1);
  if constexpr (ci_kind == CiKind::some_zero || ci_kind == CiKind::all_zero) {
    const f64x2 y_abs = abs_of(y);
    operands = (y_abs == splat(0)) | (y_abs >= splat(0x1p-500));
  }
  // (xx is left to the compiler to drop: nothing here reads it)
  Next2 next{{t_low, q.y, t_low * t_low, q.y * q.y}, {}};
  const f64x2 m = fused_madd(t_low, t_low, next.z.yy);  // t*t is exact: xx + yy
  const i64x2 calm = m < splat(4.0 - 0x1p-48);
  if ((~lane_bits(t_sure & q.sure & operands & calm) & live) == 0) [[likely]]
    return next;
  f64x2 ny = q.y, m_y = m;
  i64x2 y_sure = q.sure;
  const int y_unsure = ~lane_bits(y_sure) & live;
  if (y_unsure != 0) {
    exact_lanes += __builtin_popcount(y_unsure);
    const f64x2 p = x2 * y;
    const f64x2 pe = fused_madd(x2, y, -p);  // 2xy = p + pe
    i64x2 known;
    ny = select(y_sure, ny, exact_y<ci_kind>(ci, p, pe, known));
    y_sure |= known;
    next.z.y = ny, next.z.yy = ny * ny;
    m_y = fused_madd(t_low, t_low, next.z.yy);
  }
  next.escaped = m_y > splat(4.0 + 0x1p-48);
  const i64x2 decided = next.escaped | (m_y < splat(4.0 - 0x1p-48));
  const int unsure = ~lane_bits(t_sure & y_sure & operands & decided) & live;
  if (unsure != 0) fall_back(x, y, cr, ci, unsure, next, fallbacks);
  return next;
}

// The checked driver's vector type (checked_windows.h) with the fused step.
struct FusedDoubles2 : Doubles2Base {
  // first_bound's value, without xx
  [[gnu::always_inline]] static F first_bound(const Constants&, const State& z, F cr) {
    return fused_madd(z.x, z.x, z.yy) * splat(0x1p-50) + abs_of(cr) * splat(0x1p-50);
  }
  template <CiKind ci_kind>
  [[gnu::always_inline]] static Next2 step(const Constants&, const State& z, F cr, F ci, F bound, int live,
                                           int& exact_lanes, int& fallbacks) {
    return checked_step<ci_kind>(z, cr, ci, bound, live, exact_lanes, fallbacks);
  }
};

}  // namespace

bool fused_madd_fuses() {
  // 1 - 2^-60 rounds to 1 in double: fused, (1 + 2^-30)(1 - 2^-30) - 1 is
  // -2^-60, rounded after the product 0 (and other operand orders give 2^-29
  // or -2^-29). The operands come from memory, so that nothing folds them.
  static volatile double a = 1 + 0x1p-30, b = 1 - 0x1p-30, c = -1;
  const f64x2 r = fused_madd(f64x2{a, a}, f64x2{b, b}, f64x2{c, c});
  return r[0] == -0x1p-60 && r[1] == -0x1p-60;
}

void checked_relaxed_row(const RowInputs& row, uint8_t* bands) {
  run_checked_row<FusedDoubles2, vectors>(row, bands);
}

void checked_relaxed_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                           double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  two_lane_test_steps<FusedDoubles2, CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, false);
}

void checked_relaxed_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                   double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  two_lane_test_steps_windows<FusedDoubles2>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes);
}
#endif
