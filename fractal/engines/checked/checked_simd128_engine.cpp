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

#include "fractal/engines/checked/checked_double_fallback.h"
#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/checked/checked_windows.h"
#include "fractal/engines/lanes/double2.h"
#include "fractal/engines/portable_engines.h"

namespace {

constexpr int width = 2;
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

inline i64x2 fraction_zero(f64x2 v) { return (bits_of(v) & splat_bits(0x000FFFFFFFFFFFFF)) == splat_bits(0); }

// checked_double::exact_y on two lanes; `known` marks the lanes it proved.
inline f64x2 exact_y(f64x2 ci, f64x2 p, f64x2 pe, i64x2& known) {
  const i64x2 p_zero = p == splat(0);
  const f64x2 p_grid = exponent_of(p) * splat(0x1.8p-11);
  const f64x2 pe64 = (pe + p_grid) - p_grid;
  const f64x2 s = p + ci;
  const f64x2 bv = s - p;
  const f64x2 e1 = (p - (s - bv)) + (ci - bv);
  const f64x2 g = e1 + pe64;
  const i64x2 g_exact = (g - e1 == pe64) & (g - pe64 == e1);
  const f64x2 h = s + g;
  const f64x2 r = g - (h - s);
  const f64x2 h_grid = exponent_of(h) * splat(0x1.8p-11);
  const f64x2 r64 = (r + h_grid) - h_grid;
  const i64x2 below_p = fraction_zero(p) & (pe < splat(0));
  const i64x2 proven =
      g_exact & (abs_of(g) <= abs_of(s)) & ~below_p & ~fraction_zero(h) & (abs_of(h) >= splat(0x1p-900));
  known = p_zero | proven;
  return select(p_zero, s, h + r64);  // where 2xy is a signed zero, the kernel's own addition
}

// A lane's iterate: x (a float value), y and their squares (x*x exact).
struct State2 {
  f64x2 x, y, xx, yy;
};

struct Next2 {
  State2 z;
  i64x2 escaped;
};

// The lanes in `unsure` (a bit mask) done in the extended type.
[[gnu::noinline]] void fall_back(const f64x2& x, const f64x2& y, const f64x2& cr, const f64x2& ci, int unsure,
                                 Next2& next, int& fallbacks) {
  for (int l = 0; l < width; ++l) {
    if (!(unsure & (1 << l))) continue;
    ++fallbacks;
    float t;
    double ny;
    const bool escaped = extended_step(x[l], y[l], cr[l], ci[l], t, ny);
    const double nx = t;
    next.z.x[l] = nx, next.z.y[l] = ny, next.z.xx[l] = nx * nx, next.z.yy[l] = ny * ny;
    next.escaped[l] = escaped ? -1 : 0;
  }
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

// t's error bound for any iterate, and for those of live lanes in windows
// (m of the previous iteration at most 4 + 2^-48), as in checked_engine_avx2.cpp.
// Below 2^-1022 a term's rounding loses at most 2^-24 of it, inside the
// bound's spare factor of 1.3.
inline f64x2 first_bound(const State2& z, f64x2 cr) {
  return (z.xx + z.yy) * splat(0x1p-50) + abs_of(cr) * splat(0x1p-50);
}
inline f64x2 window_bound(f64x2 cr) { return (abs_of(cr) + splat(4.0 + 0x1p-46)) * splat(0x1p-50); }

// The checked driver's vector type (checked_windows.h) on the generic vectors.
struct Doubles2 {
  static constexpr int lanes = width;
  using F = f64x2;
  using I = i64x2;
  struct Constants {};
  [[gnu::always_inline]] static F load(const double* p) { return load2(p); }
  [[gnu::always_inline]] static I load(const int64_t* p) { return load2(p); }
  [[gnu::always_inline]] static void store(double* p, F v) { store2(p, v); }
  [[gnu::always_inline]] static void store(int64_t* p, I v) { store2(p, v); }
  [[gnu::always_inline]] static F widen(const float* p) { return F{p[0], p[1]}; }
  [[gnu::always_inline]] static I add(I a, I b) { return a + b; }
  [[gnu::always_inline]] static I splat_bits(int64_t v) { return ::splat_bits(v); }
  [[gnu::always_inline]] static I is_zero(I v) { return v == ::splat_bits(0); }
  [[gnu::always_inline]] static I greater(I a, I b) { return a > b; }
  [[gnu::always_inline]] static I both(I a, I b) { return a & b; }
  [[gnu::always_inline]] static I either(I a, I b) { return a | b; }
  [[gnu::always_inline]] static I and_not(I a, I b) { return ~a & b; }
  [[gnu::always_inline]] static I both_equal(F x, F sx, F y, F sy) {
    return (bits_of(x) == bits_of(sx)) & (bits_of(y) == bits_of(sy));
  }
  [[gnu::always_inline]] static F where(I mask, F yes, F no) { return select(mask, yes, no); }
  [[gnu::always_inline]] static int lane_bits(I mask) { return static_cast<int>(::lane_bits(mask)); }
  [[gnu::always_inline]] static int escaped_lanes(const Next2& r) { return lane_bits(r.escaped); }
  [[gnu::always_inline]] static void store_mask(int64_t* p, I mask) { store2(p, mask); }
  using State = State2;
  [[gnu::always_inline]] static State state_of(const Constants&, F x, F y) { return {x, y, x * x, y * y}; }
  [[gnu::always_inline]] static F first_bound(const Constants&, const State& z, F cr) { return ::first_bound(z, cr); }
  [[gnu::always_inline]] static F window_bound(const Constants&, F cr) { return ::window_bound(cr); }
  template <CiKind ci_kind>
  [[gnu::always_inline]] static Next2 step(const Constants&, const State& z, F cr, F ci, F bound, int live,
                                           int& exact_lanes, int& fallbacks) {
    return checked_step<ci_kind>(z, cr, ci, bound, live, exact_lanes, fallbacks);
  }
};

}  // namespace

void checked_simd128_row(const RowInputs& row, uint8_t* bands) { run_checked_row<Doubles2, vectors>(row, bands); }

namespace {

// The step as a first iteration takes it, or as the windows do (see
// checked_real_step_avx2_windows).
template <CiKind ci_kind>
void steps(const double* x, const double* y, const double* cr, const double* ci, float* t, double* ny, bool* escaped,
           int& fallbacks, int& exact_lanes, bool window) {
  for (int k = 0; k < 4; k += width) {
    const f64x2 vx = load2(&x[k]), vy = load2(&y[k]);
    const f64x2 vcr = load2(&cr[k]);
    const State2 z{vx, vy, vx * vx, vy * vy};
    const i64x2 inside = z.xx + z.yy <= splat(4.0 + 0x1p-48);
    const f64x2 bound = window && lane_bits(inside) == (1 << width) - 1 ? window_bound(vcr) : first_bound(z, vcr);
    const Next2 r = checked_step<ci_kind>(z, vcr, load2(&ci[k]), bound, (1 << width) - 1, exact_lanes, fallbacks);
    for (int l = 0; l < width; ++l) {
      t[k + l] = static_cast<float>(r.z.x[l]);
      ny[k + l] = r.z.y[l];
      escaped[k + l] = r.escaped[l] != 0;
    }
  }
}

}  // namespace

void checked_simd128_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                           double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  steps<CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, false);
}

void checked_simd128_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                   double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  if (ci[0] == 0 && ci[1] == 0 && ci[2] == 0 && ci[3] == 0)
    steps<CiKind::all_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
  else
    steps<CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
}
#endif
