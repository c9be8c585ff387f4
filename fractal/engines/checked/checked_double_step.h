// One iteration of cplane's real path in double precision, in portable C++ (no
// fused multiply-add, no intrinsics), with a rigorous check that its result is
// the extended-precision one; the same scheme as the AVX2 engine
// (checked_engine_avx2.cpp, whose opening comment proves it), with the two
// fused operations it uses replaced by exact equivalents:
//  - the error of the product 2x * y, pe = 2xy - fl(2xy), by Dekker's product:
//    2x has at most 24 significant bits (x is a float), so with y split into
//    halves of 26 and 27 bits both partial products are exact, and so are the
//    two sums that collect pe (Sterbenz; the last sum's exact value pe is a
//    double, as nothing underflows for y = 0 or 2^-500 <= |y| < 2^900);
//  - the quick y' = round53(2xy + ci), which the AVX2 engine takes from one
//    fused operation: here y_q = fl(s + fl(e1 + pe)) with p + ci = s + e1
//    (TwoSum). The check that accepts y_q is the AVX2 engine's, on the same
//    residue (s - y_q) + (e1 + pe): it passes only where v = 2xy + ci lies
//    closer to y_q than half of either gap next to y_q, so y_q = round53(v)
//    whichever way y_q was computed (the AVX2 engine's argument needs only
//    |v - y_q| < q, which passing shows); and passing puts |y_q| above
//    2^-12.1 (|p| + |ci|), so s - y_q is exact as before. Where p = 0, y_q = s,
//    which keeps the sign of a zero sum as the kernel's addition does;
//  - the bound e of t's error, fma(fl(xx + yy), 2^-50, |cr| 2^-50) there, is
//    fl(fl(xx + yy) + |cr|) * 2^-50 here: the same value, but where it falls
//    below 2^-1022, where its rounding loses at most 2^-24 of it, far inside
//    the bound's factor of 1.3 to spare.
// Everything else (the exact emulation of the roundings of y' where the quick
// check fails, the escape test's margin) is the AVX2 engine's arithmetic.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace checked_double {

// The bits of a double and back (memcpy, which every library has and compilers
// turn into a register move).
inline uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline double from_bits(uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

inline double abs_of(double v) { return std::fabs(v); }
// 2^E for a normal v of exponent E (its exponent bits alone).
inline double exponent_of(double v) { return from_bits(bits(v) & 0x7FF0000000000000); }
inline bool fraction_zero(double v) { return (bits(v) & 0x000FFFFFFFFFFFFF) == 0; }

// p = fl(a * b) and its exact error: a * b = p + error. a has at most 24
// significant bits; |b| is 0 or within [2^-500, 2^900).
inline double product_error(double a, double b, double p) {
  const double split = b * 0x1.0000002p27;  // 2^27 + 1
  const double high = split - (split - b);
  const double low = b - high;
  return (a * high - p) + a * low;
}

// y' with each of the kernel's roundings emulated exactly on doubles (the
// AVX2 engine's exact_y); false where that is not proven.
inline bool exact_y(double ci, double p, double pe, double& y) {
  if (p == 0) {
    y = p + ci;  // 2xy is a signed zero: the same addition as the kernel's
    return true;
  }
  const double p_grid = exponent_of(p) * 0x1.8p-11;
  const double pe64 = (pe + p_grid) - p_grid;  // round64(2xy) = p + pe64
  const double s = p + ci;
  const double bv = s - p;
  const double e1 = (p - (s - bv)) + (ci - bv);  // p + ci = s + e1
  const double g = e1 + pe64;
  const bool g_exact = g - e1 == pe64 && g - pe64 == e1;
  const double h = s + g;  // round64(2xy) + ci = h + r exactly (Fast2Sum, |g| <= |s|)
  const double r = g - (h - s);
  const double h_grid = exponent_of(h) * 0x1.8p-11;
  const double r64 = (r + h_grid) - h_grid;
  const bool below_p = fraction_zero(p) && pe < 0;
  if (!(g_exact && abs_of(g) <= abs_of(s) && !below_p && !fraction_zero(h) && abs_of(h) >= 0x1p-900)) return false;
  y = h + r64;
  return true;
}

// One iteration's values in double precision, and whether each is proven to be
// the extended-precision result.
struct Step {
  double t;        // the stored float t, the new x
  double y;        // the new y
  double p, pe;    // 2xy = p + pe, for exact_y
  bool t_sure;     // t is the kernel's
  bool y_sure;     // y is the kernel's, by the quick check
  bool operands;   // y lies where the product's error is exact
};

// The iteration from x (a float value), y and their squares xx = x * x and
// yy = fl(y * y), for the constant (cr, ci); without a branch (the conditions
// joined bitwise), so that the compiler can run lanes of it side by side.
inline Step step(double x, double y, double xx, double yy, double cr, double ci) {
  Step r;
  // t: both roundings of the enclosure give the same float
  const double td = (xx - yy) + cr;
  const double e = ((xx + yy) + abs_of(cr)) * 0x1p-50;
  const float t_low = static_cast<float>(td - e);
  const float t_high = static_cast<float>(td + e);
  // (equal as values, and not zeros of an enclosure that may hold both signs)
  r.t_sure = (t_low == t_high) & ((t_low != 0.0f) | (e == 0));
  r.t = t_low;
  // y': the quick value and its check
  const double x2 = x + x;
  r.p = x2 * y;
  r.pe = product_error(x2, y, r.p);
  const double s = r.p + ci;
  const double bv = s - r.p;
  const double e1 = (r.p - (s - bv)) + (ci - bv);
  const double g = e1 + r.pe;
  r.y = g == 0 ? s : s + g;
  const double residue = (s - r.y) + g;
  const double margin = abs_of(r.p) * 0x1.00001p-64;
  const double half_gap = exponent_of(r.y * 0x1.fffffffffffffp-54);
  r.y_sure = half_gap * 0x1.ffbffffcp-1 - abs_of(residue) >= margin;
  const double y_abs = abs_of(y);
  r.operands = (y_abs == 0) | ((y_abs >= 0x1p-500) & (y_abs < 0x1p900));
  return r;
}

// The escape test on m = fl(t * t + fl(y * y)): decided, and escaped, where m
// lies beyond 4 +- 2^-48.
inline bool escape_decided(double m) { return m > 4.0 + 0x1p-48 || m < 4.0 - 0x1p-48; }
inline bool escapes(double m) { return m > 4.0 + 0x1p-48; }

}  // namespace checked_double

#if defined(CPLANE_ARITH_EXTENDED)
// For the tests, in the shape of checked_real_step_avx2: four iterations, from
// x[k] (a float value) and y[k] with the constant (cr[k], ci[k]), as the
// engine does them; fallbacks counts the lanes done in the extended type,
// exact_lanes those whose y' the quick check left to exact_y.
void checked_portable_steps(const double* x, const double* y, const double* cr, const double* ci, float* t, double* ny,
                          bool* escaped, int& fallbacks, int& exact_lanes);
// The same, by the engine on vectors of two doubles, as a first iteration and
// as its windows take it (see checked_real_step_avx2_windows).
void checked_simd128_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                           double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
void checked_simd128_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                   double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
// The same by the engine on two lanes with a fused multiply-add.
void checked_relaxed_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                          double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
void checked_relaxed_steps_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                  double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
#endif
