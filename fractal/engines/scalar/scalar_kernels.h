// One-iteration kernels of both paths for the lane driver, written with the
// same expressions as escape_band, so each lane's orbit is the kernel's orbit
// bit for bit. An orbit whose state repeats exactly is ended with the count of
// the budget (it can never escape): the state is saved whenever the count
// reaches a power of two and compared after every iteration (Brent).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/arith.h"
#include "fractal/engines/row_inputs.h"
#include "fractal/escape_band.h"

template <class T>
inline auto bits_of(T v) {
  if constexpr (sizeof(T) == 4) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  } else {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
  }
}

struct RealKernel {
  // x always holds a single-precision value (the start value, then each stored
  // t), so it is kept as a float: the store that rounds t is the state itself,
  // and reading it back as a double is exact.
  struct State {
    float x;
    double y;
    double cr, ci;
    uint32_t saved_x;
    uint64_t saved_y;
    int32_t next_save;
    int16_t i, iterations;
  };
  static void start(State& s, const RowInputs& row, int k) {
    s.x = row.zr[k];
    s.y = row.zi[k];
    s.cr = row.cr[k];
    s.ci = row.ci[k];
    s.i = 0;
    s.iterations = row.iterations;
    s.saved_x = bits_of(s.x);
    s.saved_y = bits_of(s.y);
    s.next_save = 1;
  }
  // Within the no-fault bounds the stores cannot overflow, so they are plain
  // conversions (round to nearest), as store_float and store_double give.
  static bool step(State& s) {
    const double x = s.x, y = s.y;
    s.x = static_cast<float>((widen(x) * x - widen(y) * y) + s.cr);
    s.y = static_cast<double>((widen(x) * y) * 2.0 + s.ci);
    const double nx = s.x, ny = s.y;
#if defined(CPLANE_ARITH_EXTENDED)
    const extended m = widen(nx) * nx + widen(ny) * ny;
#else
    const double m_double = nx * nx + ny * ny;
    const float m = too_large_for_float(m_double) ? INFINITY : static_cast<float>(m_double);
#endif
    if (m > 4.0) return true;
    ++s.i;
    if (s.i == s.iterations) return true;
    const uint32_t bx = bits_of(s.x);
    const uint64_t by = bits_of(s.y);
    if (bx == s.saved_x && by == s.saved_y) {
      s.i = s.iterations;
      return true;
    }
    if (s.i == s.next_save) {
      s.saved_x = bx;
      s.saved_y = by;
      s.next_save *= 2;
    }
    return false;
  }
  static int16_t count(const State& s) { return s.i; }
};

struct FixedKernel {
  struct State {
    uint32_t x, y, xx, yy, cr, ci;
    uint32_t saved_x, saved_y;
    int32_t next_save;
    int16_t i, iterations;
  };
  static void start(State& s, const RowInputs& row, int k) {
    s.x = fixed_from_scaled(static_cast<double>(row.zr[k]) * 8192.0);
    s.y = fixed_from_scaled(static_cast<double>(row.zi[k]) * 8192.0);
    s.cr = fixed_from_scaled(static_cast<double>(row.cr[k]) * 1048576.0);
    s.ci = fixed_from_scaled(static_cast<double>(row.ci[k]) * 1048576.0);
    s.xx = s.x * s.x;
    s.yy = s.y * s.y;
    s.i = 0;
    s.iterations = row.iterations;
    s.saved_x = s.x;
    s.saved_y = s.y;
    s.next_save = 1;
  }
  static bool step(State& s) {
    const uint32_t nx = asr32(asr32(s.xx - s.yy, 6) + s.cr, 7);
    const uint32_t p = s.x * s.y;
    s.y = asr32(asr32(p << 1, 6) + s.ci, 7);
    s.x = nx;
    s.xx = s.x * s.x;
    s.yy = s.y * s.y;
    if (static_cast<int32_t>(asr32(s.xx + s.yy, 26)) > 3) return true;
    ++s.i;
    if (s.i == s.iterations) return true;
    if (s.x == s.saved_x && s.y == s.saved_y) {
      s.i = s.iterations;
      return true;
    }
    if (s.i == s.next_save) {
      s.saved_x = s.x;
      s.saved_y = s.y;
      s.next_save *= 2;
    }
    return false;
  }
  static int16_t count(const State& s) { return s.i; }
};
