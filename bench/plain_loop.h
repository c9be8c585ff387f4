// The plain per-point loop: the baseline every speed-up is quoted against. One
// point after the other, the kernel's expressions written out inline with this
// build's roundings, no cycle detection and no call per iteration; for rows
// within the no-fault bounds (no store can overflow, so none is checked).
//  - cplane: each expression in long double, rounded where the kernel stores
//    (x to float, y to double), the escape test unrounded;
//  - cplane-sw: each operation rounded at once, in double where a double takes
//    part, the escape test's sum rounded to float;
//  - fixed point: the 32-bit wrapping kernel.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"
#include "fractal/escape_band.h"

// Each loop keeps the escape test's squares for the next iteration, where the
// same products come again.
inline int16_t plain_real_count(float zr, float zi, float cr, float ci, int16_t n) {
  float x = zr;
  double y = zi;
  int16_t i = 0;
#if defined(CPLANE_ARITH_EXTENDED)
  const long double c_r = cr, c_i = ci;
  long double xx = static_cast<long double>(x) * x, yy = static_cast<long double>(y) * y;
  for (; i < n; ++i) {
    const long double wx = x;
    x = static_cast<float>(xx - yy + c_r);
    y = static_cast<double>(wx * y * 2.0L + c_i);
    xx = static_cast<long double>(x) * x;
    yy = static_cast<long double>(y) * y;
    if (xx + yy > 4.0L) break;
  }
#else
  const double c_r = cr, c_i = ci;
  double xx = double{x} * x, yy = y * y;
  for (; i < n; ++i) {
    const double dx = x;
    x = static_cast<float>(xx - yy + c_r);
    y = dx * y * 2.0 + c_i;
    xx = double{x} * x;
    yy = y * y;
    if (static_cast<float>(xx + yy) > 4.0f) break;
  }
#endif
  return i;
}

inline int16_t plain_fixed_count(float zr, float zi, float cr, float ci, int16_t n) {
  uint32_t x = static_cast<uint32_t>(static_cast<int64_t>(double{zr} * 8192.0));
  uint32_t y = static_cast<uint32_t>(static_cast<int64_t>(double{zi} * 8192.0));
  const uint32_t c_r = static_cast<uint32_t>(static_cast<int64_t>(double{cr} * 1048576.0));
  const uint32_t c_i = static_cast<uint32_t>(static_cast<int64_t>(double{ci} * 1048576.0));
  uint32_t xx = x * x, yy = y * y;
  int16_t i = 0;
  for (; i < n; ++i) {
    const uint32_t nx = asr32(asr32(xx - yy, 6) + c_r, 7);
    y = asr32(asr32((x * y) << 1, 6) + c_i, 7);
    x = nx;
    xx = x * x;
    yy = y * y;
    if (static_cast<int32_t>(asr32(xx + yy, 26)) > 3) break;
  }
  return i;
}

// A row engine of the plain loop, for the benchmarks' tables.
inline void plain_loop_row(const RowInputs& row, uint8_t* bands) {
  const bool fixed = row.path == ArithPath::fixed;
  for (int k = 0; k < row.count; ++k) {
    const int16_t count = fixed ? plain_fixed_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations)
                                : plain_real_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations);
    bands[k] = static_cast<uint8_t>(band_of_count(count, row.iterations));
  }
}
