// The real-arithmetic rule of this build. Every real expression is written once,
// in its defined order, with the first operand of each operation passed through
// widen():
//  - cplane (CPLANE_ARITH_EXTENDED): widen() gives the extended type (below), so
//    the whole expression runs in x87 extended precision and only the store rounds;
//  - cplane-sw (CPLANE_ARITH_SOFTWARE): widen() is the identity, so float with
//    float (or a 16-bit integer) runs in float and anything with a double in
//    double, each operation rounded at once.
// Example: cur_cr = float(widen(e) * step + cr).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

// The one extended type of the rule: long double where it is the x87 format,
// the software copy of that format (CPLANE_SOFT_EXTENDED) where it is not.
#if defined(CPLANE_SOFT_EXTENDED)
#include "common/soft_extended.h"
using extended = SoftExtended;
#else
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 extended format");
using extended = long double;
#endif

#if defined(CPLANE_ARITH_EXTENDED) == defined(CPLANE_ARITH_SOFTWARE)
#error "define exactly one of CPLANE_ARITH_EXTENDED and CPLANE_ARITH_SOFTWARE"
#endif

#if defined(CPLANE_ARITH_EXTENDED)
inline constexpr bool arith_is_extended = true;
inline extended widen(float v) { return v; }
inline extended widen(double v) { return v; }
inline extended widen(int16_t v) { return v; }
inline extended widen(int v) { return v; }
#else
inline constexpr bool arith_is_extended = false;
constexpr float widen(float v) { return v; }
constexpr double widen(double v) { return v; }
constexpr int16_t widen(int16_t v) { return v; }
constexpr int widen(int v) { return v; }
#endif

// A real value of this rule before its store: extended in cplane; double in
// cplane-sw, which holds every float and double result exactly.
using WideReal = decltype(widen(double{}));

// The smallest magnitude that a round-to-nearest store to single precision
// turns into infinity: halfway between the largest float and 2^128.
inline constexpr double float_overflow_bound = 0x1.ffffffp127;

// Whether storing v to single precision overflows (rounds to infinity); false
// for NaN, which stores as NaN. The bound is exact in both types.
inline bool too_large_for_float(double v) { return std::fabs(v) >= float_overflow_bound; }
#if defined(CPLANE_SOFT_EXTENDED)
inline bool too_large_for_float(extended v) { return store_to_float(v).overflow; }
#else
inline bool too_large_for_float(extended v) { return std::fabs(v) >= float_overflow_bound; }
#endif

// Ends the program with a floating-point overflow (kept out of line, so that
// the stores below inline into the escape loop as a compare and a branch).
[[noreturn, gnu::cold]] void report_store_overflow();

// Stores a wide value into a single- or double-precision variable, as the
// coprocessor's store does: round to nearest, and a result beyond the
// destination's range is a floating-point overflow that ends the program.
#if defined(CPLANE_SOFT_EXTENDED)
inline float store_float(extended v) {
  const StoredReal<float> s = store_to_float(v);
  if (s.overflow) [[unlikely]]
    report_store_overflow();
  return s.value;
}
inline double store_double(extended v) {
  const StoredReal<double> s = store_to_double(v);
  if (s.overflow) [[unlikely]]
    report_store_overflow();
  return s.value;
}
#else
// The smallest magnitude that rounds to infinity on a round-to-nearest store
// to double precision: halfway between the largest double and 2^1024.
inline constexpr long double double_overflow_bound = 0x1.fffffffffffff8p1023L;

inline float store_float(extended v) {
  if (too_large_for_float(v)) [[unlikely]]
    report_store_overflow();
  return static_cast<float>(v);
}
inline double store_double(extended v) {
  if (std::fabs(v) >= double_overflow_bound) [[unlikely]]
    report_store_overflow();
  return static_cast<double>(v);
}
#endif
inline float store_float(double v) {
  if (too_large_for_float(v)) [[unlikely]]
    report_store_overflow();
  return static_cast<float>(v);
}
// A float result is already rounded: it lies beyond the range when the
// operation that made it overflowed to infinity.
inline float store_float(float v) {
  if (std::isinf(v)) [[unlikely]]
    report_store_overflow();
  return v;
}
inline double store_double(double v) { return v; }
