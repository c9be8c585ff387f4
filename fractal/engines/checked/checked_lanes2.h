// The parts that cplane's two-lane checked engines share (on double2.h's
// vectors): the exact emulation of y' where the quick check fails, a lane's
// iterate, the fallback to the extended type, the bounds of t's error, the
// checked driver's vector type (checked_windows.h) without its step, which
// each engine adds, and the engines' test hooks on four lanes. Internal
// linkage, as in band_scale.h.
#pragma once

#include <cstdint>

#include "fractal/engines/checked/checked_double_fallback.h"
#include "fractal/engines/checked/checked_windows.h"
#include "fractal/engines/lanes/double2.h"

namespace {

constexpr int width = 2;

inline i64x2 fraction_zero(f64x2 v) { return (bits_of(v) & splat_bits(0x000FFFFFFFFFFFFF)) == splat_bits(0); }

// checked_double::exact_y on two lanes; `known` marks the lanes it proved.
// With CiKind::large, only for live lanes whose quick check failed, as the
// AVX2 engine's exact_y takes them: p is not 0, p + ci's error is
// p - (s - ci), and h is 0 or at least 2^-228 in magnitude.
template <CiKind ci_kind = CiKind::some_zero>
inline f64x2 exact_y(f64x2 ci, f64x2 p, f64x2 pe, i64x2& known) {
  const f64x2 p_grid = exponent_of(p) * splat(0x1.8p-11);
  const f64x2 pe64 = (pe + p_grid) - p_grid;
  const f64x2 s = p + ci;
  f64x2 e1;
  if constexpr (ci_kind == CiKind::large) {
    e1 = p - (s - ci);
  } else {
    const f64x2 bv = s - p;
    e1 = (p - (s - bv)) + (ci - bv);
  }
  const f64x2 g = e1 + pe64;
  const i64x2 g_exact = (g - e1 == pe64) & (g - pe64 == e1);
  const f64x2 h = s + g;
  const f64x2 r = g - (h - s);
  const f64x2 h_grid = exponent_of(h) * splat(0x1.8p-11);
  const f64x2 r64 = (r + h_grid) - h_grid;
  const i64x2 below_p = fraction_zero(p) & (pe < splat(0));
  if constexpr (ci_kind == CiKind::large) {
    known = g_exact & (abs_of(g) <= abs_of(s)) & ~below_p & ~fraction_zero(h);
    return h + r64;
  } else {
    const i64x2 p_zero = p == splat(0);
    const i64x2 proven =
        g_exact & (abs_of(g) <= abs_of(s)) & ~below_p & ~fraction_zero(h) & (abs_of(h) >= splat(0x1p-900));
    known = p_zero | proven;
    return select(p_zero, s, h + r64);  // where 2xy is a signed zero, the kernel's own addition
  }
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

// t's error bound for any iterate, and for those of live lanes in windows
// (m of the previous iteration at most 4 + 2^-48), as in checked_engine_avx2.cpp.
// Below 2^-1022 a term's rounding loses at most 2^-24 of it, inside the
// bound's spare factor of 1.3.
inline f64x2 first_bound(const State2& z, f64x2 cr) {
  return (z.xx + z.yy) * splat(0x1p-50) + abs_of(cr) * splat(0x1p-50);
}
inline f64x2 window_bound(f64x2 cr) { return (abs_of(cr) + splat(4.0 + 0x1p-46)) * splat(0x1p-50); }

// The checked driver's vector type on the generic vectors, but its step.
struct Doubles2Base {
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
};

// Four lanes' steps by the vector type W, as a first iteration takes them, or
// (window) as the windows do: with the windows' bound of t's error where every
// lane's m is at most 4 + 2^-48 (see checked_real_step_avx2_windows).
template <class W, CiKind ci_kind>
void two_lane_test_steps(const double* x, const double* y, const double* cr, const double* ci, float* t, double* ny,
                         bool* escaped, int& fallbacks, int& exact_lanes, bool window) {
  const typename W::Constants k;
  for (int j = 0; j < 4; j += width) {
    const State2 z = W::state_of(k, load2(&x[j]), load2(&y[j]));
    const f64x2 vcr = load2(&cr[j]);
    const i64x2 inside = z.xx + z.yy <= splat(4.0 + 0x1p-48);
    const f64x2 bound =
        window && lane_bits(inside) == (1 << width) - 1 ? W::window_bound(k, vcr) : W::first_bound(k, z, vcr);
    const Next2 r =
        W::template step<ci_kind>(k, z, vcr, load2(&ci[j]), bound, (1 << width) - 1, exact_lanes, fallbacks);
    for (int l = 0; l < width; ++l) {
      t[j + l] = static_cast<float>(r.z.x[l]);
      ny[j + l] = r.z.y[l];
      escaped[j + l] = r.escaped[l] != 0;
    }
  }
}

// The same as the windows take them, with the kind of the lanes' constants.
template <class W>
void two_lane_test_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                 double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  switch (ci_kind_of_test_lanes(ci)) {
    case CiKind::all_zero:
      return two_lane_test_steps<W, CiKind::all_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
    case CiKind::large:
      return two_lane_test_steps<W, CiKind::large>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
    default:
      return two_lane_test_steps<W, CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
  }
}

}  // namespace
