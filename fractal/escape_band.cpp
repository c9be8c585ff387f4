#include "fractal/escape_band.h"

#include <cmath>

#include "common/arith.h"
#include "common/view_state.h"
#include "pc/platform.h"

Band band_of_count(int16_t count, int16_t n) {
  if (n < 0) return 0;
  // A budget of 0 runs no iteration: the count equals the budget, as for a
  // point that never escapes, so the band is the highest.
  if (n == 0) return band_count - 1;
  int32_t b = (int32_t{count} * 32) / n;
  return static_cast<Band>(b > 31 ? 31 : b);
}

namespace {

// 4 + 2^-22: halfway between 4 and the next float, 4 + 2^-21.
[[maybe_unused]] constexpr double float_midpoint_above_4 = 0x1.000001p2;

// A product of two real operands: extended in cplane, double in cplane-sw.
using RealProduct = decltype(widen(double{}) * double{});

// One iteration from (x, y), whose squares xx and yy the iteration before
// computed for its escape test: stores the new z into (nx, ny), leaves its
// squares in xx and yy, and tells whether it escapes.
inline bool real_step_escapes(double x, double y, RealProduct& xx, RealProduct& yy, double cr, double ci, float& nx,
                              double& ny) {
  nx = store_float((xx - yy) + cr);
  ny = store_double((widen(x) * y) * 2.0 + ci);
  const double x1 = nx;
  xx = widen(x1) * x1;
  yy = widen(ny) * ny;
#if defined(CPLANE_ARITH_EXTENDED)
  return xx + yy > 4.0;
#else
  // m is rounded to single precision, not stored, so beyond the float range it
  // is infinite and escapes without an overflow report. Rounded, it passes 4
  // exactly when the double sum passes the midpoint between 4 and the next
  // float (the midpoint itself goes to even, to 4); a NaN passes neither.
  return xx + yy > float_midpoint_above_4;
#endif
}

}  // namespace

int16_t real_escape_count(double zr, double zi, double cr, double ci, int16_t n) {
  if (n <= 0) return 0;
  // After the first iteration x holds a stored single-precision value, so the
  // loop keeps it as a float: reading it back is exact, and the coprocessor
  // loads it directly instead of through a double.
  float x;
  double y;
  RealProduct xx = widen(zr) * zr, yy = widen(zi) * zi;
  if (real_step_escapes(zr, zi, xx, yy, cr, ci, x, y)) return 0;
  int16_t i = 1;
  while (i < n) {
    if (real_step_escapes(x, y, xx, yy, cr, ci, x, y)) break;
    ++i;
  }
  return i;
}

uint32_t fixed_from_scaled(double scaled) {
  double truncated = std::trunc(scaled);
  if (arith_is_extended) {
    // The coprocessor converts through a 64-bit integer and keeps its low half.
    if (!(std::fabs(truncated) < 0x1p63)) report_floating_point_error(FloatingPointError::domain);
  } else {
    if (!(std::fabs(truncated) < 0x1p32)) report_floating_point_error(FloatingPointError::overflow);
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(truncated)));
}

int16_t fixed_escape_count(double zr, double zi, double cr, double ci, int16_t n) {
  uint32_t x = fixed_from_scaled(zr * 8192.0);
  uint32_t y = fixed_from_scaled(zi * 8192.0);
  const uint32_t c_r = fixed_from_scaled(cr * 1048576.0);
  const uint32_t c_i = fixed_from_scaled(ci * 1048576.0);
  uint32_t xx = x * x;
  uint32_t yy = y * y;
  int16_t i = 0;
  while (i < n) {
    uint32_t nx = asr32(asr32(xx - yy, 6) + c_r, 7);
    uint32_t p = x * y;
    uint32_t ny = asr32(asr32(p << 1, 6) + c_i, 7);
    x = nx;
    y = ny;
    xx = x * x;
    yy = y * y;
    uint32_t s = xx + yy;
    if (static_cast<int32_t>(asr32(s, 26)) > 3) break;
    ++i;
  }
  return i;
}

Band escape_band(double zr, double zi, double cr, double ci, int16_t n) {
  int16_t count = view_state.arith_switch == '1' ? fixed_escape_count(zr, zi, cr, ci, n)
                                                  : real_escape_count(zr, zi, cr, ci, n);
  return band_of_count(count, n);
}
