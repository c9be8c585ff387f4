// band_of_count for one budget n > 0 and counts 0 to n, by a multiplication
// instead of a division per point: (count * 32) / n is (count * 32 * m) >> 35
// with m = floor(2^35 / n) + 1. It is exact: with e = m * n - 2^35, 0 < e <= n,
// and x = count * 32 < 2^20, the error x * e / (n * 2^35) stays below 1 / n,
// too small to carry x / n past the next integer. Functions here have internal
// linkage, so that the AVX2 and the baseline files each keep their own copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "fractal/escape_band.h"

struct BandScale {
  uint64_t m;
};

static inline BandScale band_scale_of(int16_t n) { return {(uint64_t{1} << 35) / static_cast<uint64_t>(n) + 1}; }

static inline uint8_t scaled_band(BandScale s, int32_t count) {
  const auto b = static_cast<uint32_t>((static_cast<uint64_t>(count) * 32 * s.m) >> 35);
  return static_cast<uint8_t>(b > 31 ? 31 : b);
}

// A budget of 0 or below runs no iteration: every point of the row has the same
// band. Fills the row with it and returns true then; false for a budget above 0.
static inline bool fill_row_without_iterating(int16_t n, int count, uint8_t* bands) {
  if (n > 0) return false;
  std::memset(bands, band_of_count(0, n), static_cast<size_t>(count > 0 ? count : 0));
  return true;
}
