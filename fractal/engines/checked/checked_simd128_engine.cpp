// cplane's real-path row engine on vectors of two doubles (double2.h):
// the portable engine's iteration (checked_double_step.h) on four such
// vectors, eight lanes, with its exact emulation of y' on the vectors too,
// driven by the checked driver the AVX2 engine uses (checked_windows.h):
// first iterations in blocks, windows with the counts in memory, cycles looked
// for every 16 iterations. A live lane that is still unproven does the
// iteration in the extended type; lanes that are done or empty are stepped
// along but never fall back, so they cannot touch the extended type.
#if defined(CPLANE_ARITH_EXTENDED)
#include <cstdint>

#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/checked/checked_lanes2.h"
#include "fractal/engines/portable_engines.h"

namespace {

constexpr int vectors = 4;

// checked_double::step on two lanes, operation for operation.
struct Step2 {
  f64x2 t, y, p, pe;
  i64x2 t_sure, y_sure, operands;
};

// e bounds t's error as in checked_engine_avx2.cpp: first_bound below for any
// iterate, window_bound for those of live lanes in windows. With
// CiKind::nonzero, y is taken to lie where the product's error is exact (0 or
// 2^-500 <= |y|; below 2^900 as a float or as the y of an iteration that did
// not escape), as checked_windows.h promises for its live lanes. Where every
// ci is 0 (CiKind::all_zero), s = p + ci is p (or the kernel's signed zero),
// e1 = 0 and y_q = s, so the residue is pe, and the check needs no |p| term:
// the kernel's one extended rounding of 2xy moves it by at most 2^-11 q (see
// checked_engine_avx2.cpp).
template <CiKind ci_kind>
inline Step2 step(f64x2 x, f64x2 y, f64x2 xx, f64x2 yy, f64x2 cr, f64x2 ci, f64x2 e) {
  Step2 r;
  const f64x2 td = (xx - yy) + cr;
  // (the floats compared as the doubles they widen to, which is exact)
  const f64x2 t_low = rounded_to_float(td - e);
  const f64x2 t_high = rounded_to_float(td + e);
  r.t_sure = (t_low == t_high) & ((t_low != splat(0)) | (e == splat(0)));
  r.t = t_low;
  const f64x2 x2 = x + x;
  r.p = x2 * y;
  const f64x2 split = y * splat(0x1.0000002p27);
  const f64x2 high = split - (split - y);
  const f64x2 low = y - high;
  r.pe = (x2 * high - r.p) + x2 * low;
  const f64x2 s = r.p + ci;
  if constexpr (ci_kind == CiKind::all_zero) {
    r.y = s;
    const f64x2 half_gap = exponent_of(r.y * splat(0x1.fffffffffffffp-54));
    r.y_sure = half_gap * splat(0x1.ffbffffcp-1) - abs_of(r.pe) >= splat(0);
  } else {
    const f64x2 bv = s - r.p;
    const f64x2 e1 = (r.p - (s - bv)) + (ci - bv);
    const f64x2 g = e1 + r.pe;
    r.y = select(g == splat(0), s, s + g);
    const f64x2 residue = (s - r.y) + g;
    const f64x2 margin = abs_of(r.p) * splat(0x1.00001p-64);
    const f64x2 half_gap = exponent_of(r.y * splat(0x1.fffffffffffffp-54));
    r.y_sure = half_gap * splat(0x1.ffbffffcp-1) - abs_of(residue) >= margin;
  }
  if constexpr (ci_kind == CiKind::some_zero || ci_kind == CiKind::all_zero) {
    const f64x2 y_abs = abs_of(y);
    r.operands = (y_abs == splat(0)) | ((y_abs >= splat(0x1p-500)) & (y_abs < splat(0x1p900)));
  } else {
    r.operands = splat_bits(-1);
  }
  return r;
}

// One checked iteration of two lanes: y' by exact_y where the quick check
// left it unproven, the extended type where that fails too or anything else
// is unproven. Only the lanes in `live` (a bit mask) may fall back.
template <CiKind ci_kind = CiKind::some_zero>
inline Next2 checked_step(const State2& z, f64x2 cr, f64x2 ci, f64x2 e, int live, int& exact_lanes,
                          int& fallbacks) {
  const f64x2 x = z.x, y = z.y;
  const Step2 r = step<ci_kind>(x, y, z.xx, z.yy, cr, ci, e);
  f64x2 ny = r.y;
  i64x2 y_sure = r.y_sure;
  const int y_unsure = ~lane_bits(y_sure) & live;
  if (y_unsure != 0) [[unlikely]] {
    exact_lanes += __builtin_popcount(y_unsure);
    i64x2 known;
    ny = select(y_sure, ny, exact_y(ci, r.p, r.pe, known));
    y_sure |= known;
  }
  Next2 next{{r.t, ny, r.t * r.t, ny * ny}, {}};
  const f64x2 m = next.z.xx + next.z.yy;
  next.escaped = m > splat(4.0 + 0x1p-48);
  const i64x2 decided = next.escaped | (m < splat(4.0 - 0x1p-48));
  const int unsure = ~lane_bits(r.t_sure & y_sure & r.operands & decided) & live;
  if (unsure != 0) [[unlikely]]
    fall_back(x, y, cr, ci, unsure, next, fallbacks);
  return next;
}

// The checked driver's vector type (checked_windows.h) on the generic vectors.
struct Doubles2 : Doubles2Base {
  template <CiKind ci_kind>
  [[gnu::always_inline]] static Next2 step(const Constants&, const State& z, F cr, F ci, F bound, int live,
                                           int& exact_lanes, int& fallbacks) {
    return checked_step<ci_kind>(z, cr, ci, bound, live, exact_lanes, fallbacks);
  }
};

}  // namespace

void checked_simd128_row(const RowInputs& row, uint8_t* bands) { run_checked_row<Doubles2, vectors>(row, bands); }

void checked_simd128_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                           double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  two_lane_test_steps<Doubles2, CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, false);
}

void checked_simd128_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                   double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  two_lane_test_steps_windows<Doubles2>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes);
}
#endif
