// Fixed-point row engine on AVX2: 8 lanes of 32-bit two's complement per
// vector. Products keep their low 32 bits (vpmulld), shifts right are
// arithmetic (vpsrad), sums wrap: the same operations as the per-point kernel.
// Nothing here uses an inline function shared with baseline code, so no AVX2
// copy of one can be linked into a baseline caller.
#include <immintrin.h>


#include "common/types.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/band_scale.h"
#include "fractal/engines/vector_lanes.h"
#include "fractal/escape_band.h"

namespace {

constexpr int lanes = 8;
constexpr int steps_per_check = 4;
// Cycles are looked for at every fourth check (every 16 iterations): where no
// orbit settles, the comparisons and saves would otherwise cost a fifth of the
// time, and a cycle is found at most a few saving intervals later.
constexpr int checks_per_cycle_check = 4;

template <int V>
struct alignas(32) FixedLanes {
  int32_t x[V * lanes], y[V * lanes], xx[V * lanes], yy[V * lanes];
  int32_t cr[V * lanes], ci[V * lanes];
  int32_t saved_x[V * lanes], saved_y[V * lanes], next_save[V * lanes];
  int32_t i[V * lanes];
  int32_t done[V * lanes];  // -1 when the lane's point has ended or the lane is empty
  int point[V * lanes];
};

// A row's points converted to fixed point: z0 with 13 fraction bits, c with 20.
struct FixedPoints {
  int32_t x[row_buffer_size], y[row_buffer_size], cr[row_buffer_size], ci[row_buffer_size];
};

// Converts count values scaled by a power of two (an exact product): eight at a
// time by truncation where every scaled magnitude is below 2^31, where the
// truncated value is its own low 32 bits; otherwise through fixed_from_scaled,
// which keeps the low 32 bits of larger values.
void convert_scaled(const float* values, int count, float scale, int32_t* out) {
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

void convert_row(const RowInputs& row, FixedPoints& p) {
  convert_scaled(row.zr, row.count, 8192.0f, p.x);
  convert_scaled(row.zi, row.count, 8192.0f, p.y);
  convert_scaled(row.cr, row.count, 1048576.0f, p.cr);
  convert_scaled(row.ci, row.count, 1048576.0f, p.ci);
}

template <int V>
void start_lane(FixedLanes<V>& s, int j, const FixedPoints& p, int k) {
  const auto x = static_cast<uint32_t>(p.x[k]);
  const auto y = static_cast<uint32_t>(p.y[k]);
  s.x[j] = p.x[k];
  s.y[j] = p.y[k];
  s.xx[j] = static_cast<int32_t>(x * x);
  s.yy[j] = static_cast<int32_t>(y * y);
  s.cr[j] = p.cr[k];
  s.ci[j] = p.ci[k];
  s.saved_x[j] = s.x[j];
  s.saved_y[j] = s.y[j];
  s.next_save[j] = 1;
  s.i[j] = 0;
  s.done[j] = 0;
  s.point[j] = k;
}

#define LOAD(f) _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.f[v * lanes]))
#define STORE(f, r) _mm256_store_si256(reinterpret_cast<__m256i*>(&s.f[v * lanes]), r)

// Iterates every vector until at least `target` lanes are done (ended or
// empty). A done lane keeps its count: only active lanes count iterations, and
// the rest of its state is left to run on unused. Cycles are looked for every
// steps_per_check * checks_per_cycle_check iterations: the state is saved at
// the first such check once the count reaches a power of two, and a later check
// that finds it again has found a cycle (any cycle is found once the saving
// interval exceeds its length times that number of iterations).
template <int V, bool Cycles>
void iterate_until_done(FixedLanes<V>& s, int16_t n, int target) {
  __m256i x[V], y[V], xx[V], yy[V], cr[V], ci[V], sx[V], sy[V], ns[V], i[V], done[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    x[v] = LOAD(x), y[v] = LOAD(y), xx[v] = LOAD(xx), yy[v] = LOAD(yy);
    cr[v] = LOAD(cr), ci[v] = LOAD(ci), i[v] = LOAD(i), done[v] = LOAD(done);
    if constexpr (Cycles) sx[v] = LOAD(saved_x), sy[v] = LOAD(saved_y), ns[v] = LOAD(next_save);
  }
  const __m256i escape_below = _mm256_set1_epi32((1 << 28) - 1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i budget = _mm256_set1_epi32(n);
  // The done lanes as bits, one per lane; counted only when they change.
  uint32_t done_bits = 0, counted_bits = 0;
  int done_lanes = 0;
  int checks = 0;
  do {
#pragma GCC unroll 4
    for (int u = 0; u < steps_per_check; ++u) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const __m256i nx =
            _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(_mm256_sub_epi32(xx[v], yy[v]), 6), cr[v]), 7);
        const __m256i p = _mm256_mullo_epi32(x[v], y[v]);
        y[v] = _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(p, 1), 6), ci[v]), 7);
        x[v] = nx;
        xx[v] = _mm256_mullo_epi32(x[v], x[v]);
        yy[v] = _mm256_mullo_epi32(y[v], y[v]);
        // (S asr 26) > 3 is S >= 2^28, as a signed comparison.
        const __m256i escaped = _mm256_cmpgt_epi32(_mm256_add_epi32(xx[v], yy[v]), escape_below);
        const __m256i stays = _mm256_cmpeq_epi32(_mm256_or_si256(escaped, done[v]), zero);
        i[v] = _mm256_sub_epi32(i[v], stays);
        done[v] = _mm256_or_si256(done[v], _mm256_or_si256(escaped, _mm256_cmpeq_epi32(i[v], budget)));
      }
    }
    done_bits = 0;
    const bool cycle_check = Cycles && ++checks % checks_per_cycle_check == 0;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      if constexpr (Cycles) if (cycle_check) {
        const __m256i active = _mm256_cmpeq_epi32(done[v], zero);
        const __m256i repeated = _mm256_and_si256(_mm256_cmpeq_epi32(x[v], sx[v]), _mm256_cmpeq_epi32(y[v], sy[v]));
        const __m256i cycle = _mm256_and_si256(active, repeated);
        i[v] = _mm256_blendv_epi8(i[v], budget, cycle);
        done[v] = _mm256_or_si256(done[v], cycle);
        const __m256i save = _mm256_andnot_si256(_mm256_cmpgt_epi32(ns[v], i[v]), active);
        sx[v] = _mm256_blendv_epi8(sx[v], x[v], save);
        sy[v] = _mm256_blendv_epi8(sy[v], y[v], save);
        ns[v] = _mm256_add_epi32(ns[v], _mm256_and_si256(ns[v], save));
      }
      done_bits |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(done[v]))) << (v * lanes);
    }
    if (done_bits != counted_bits) {
      counted_bits = done_bits;
      done_lanes = __builtin_popcount(done_bits);
    }
  } while (done_lanes < target);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    STORE(x, x[v]), STORE(y, y[v]), STORE(xx, xx[v]), STORE(yy, yy[v]), STORE(i, i[v]), STORE(done, done[v]);
    if constexpr (Cycles) STORE(saved_x, sx[v]), STORE(saved_y, sy[v]), STORE(next_save, ns[v]);
  }
}

#undef LOAD
#undef STORE

}  // namespace

template <int V, bool Cycles>
void fixed_row_avx2(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.n, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.n);
  constexpr int total = V * lanes;
  if (row.count > row_buffer_size) {  // longer than any screen row: in pieces
    RowInputs piece = row;
    for (int k = 0; k < row.count; k += row_buffer_size) {
      piece.count = row.count - k < row_buffer_size ? row.count - k : row_buffer_size;
      piece.zr = row.zr + k, piece.zi = row.zi + k, piece.cr = row.cr + k, piece.ci = row.ci + k;
      fixed_row_avx2<V, Cycles>(piece, bands + k);
    }
    return;
  }
  FixedPoints points;
  convert_row(row, points);
  FixedLanes<V> s;
  run_vector_lanes<total>(
      s, row.count, scale, bands, [&](int j, int k) { start_lane(s, j, points, k); },
      [&](int target) { iterate_until_done<V, Cycles>(s, row.n, target); });
}

template void fixed_row_avx2<1, true>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<2, true>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<3, true>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<4, true>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<2, false>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<3, false>(const RowInputs&, uint8_t*);
template void fixed_row_avx2<4, false>(const RowInputs&, uint8_t*);
