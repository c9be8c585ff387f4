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

int16_t real_escape_count(double zr, double zi, double cr, double ci, int16_t n) {
  double x = zr;
  double y = zi;
  int16_t i = 0;
  while (i < n) {
    float t = store_float((widen(x) * x - widen(y) * y) + cr);
    y = store_double((widen(x) * y) * 2.0 + ci);
    x = t;
#if defined(CPLANE_ARITH_EXTENDED)
    long double m = widen(x) * x + widen(y) * y;
#else
    // m is rounded to single precision, not stored: beyond the float range it is
    // infinite and escapes, without an overflow report.
    double m_double = x * x + y * y;
    float m = too_large_for_float(m_double) ? INFINITY : static_cast<float>(m_double);
#endif
    if (m > 4.0) break;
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
