// A row's points converted to fixed point for the AVX2 engines: z0 with 13
// fraction bits, c with 20. Include only from files compiled for AVX2: the
// functions have internal linkage, so no AVX2 copy reaches baseline code.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "common/types.h"
#include "fractal/engines/row_inputs.h"
#include "fractal/escape_band.h"


struct FixedPoints {
  int32_t x[row_buffer_size], y[row_buffer_size], cr[row_buffer_size], ci[row_buffer_size];
};

// Converts count values scaled by a power of two (an exact product): eight at a
// time by truncation where every scaled magnitude is below 2^31, where the
// truncated value is its own low 32 bits; otherwise through fixed_from_scaled,
// which keeps the low 32 bits of larger values.
static inline void convert_scaled(const float* values, int count, float scale, int32_t* out) {
  const __m256 scale8 = _mm256_set1_ps(scale);
  const __m256 limit = _mm256_set1_ps(0x1p31f);
  const __m256 sign = _mm256_set1_ps(-0.0f);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256 scaled = _mm256_mul_ps(_mm256_loadu_ps(values + k), scale8);
    const __m256 in_range = _mm256_cmp_ps(_mm256_andnot_ps(sign, scaled), limit, _CMP_LT_OQ);
    if (_mm256_movemask_ps(in_range) == 0xFF) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_cvttps_epi32(scaled));
    } else {
      for (int j = k; j < k + 8; ++j)
        out[j] = static_cast<int32_t>(fixed_from_scaled(static_cast<double>(values[j]) * scale));
    }
  }
  for (; k < count; ++k) out[k] = static_cast<int32_t>(fixed_from_scaled(static_cast<double>(values[k]) * scale));
}

static inline void convert_row(const RowInputs& row, FixedPoints& p) {
  convert_scaled(row.zr, row.count, 8192.0f, p.x);
  convert_scaled(row.zi, row.count, 8192.0f, p.y);
  convert_scaled(row.cr, row.count, 1048576.0f, p.cr);
  convert_scaled(row.ci, row.count, 1048576.0f, p.ci);
}
