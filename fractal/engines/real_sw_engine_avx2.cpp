// cplane-sw real-path row engine on AVX2: 4 doubles per vector, each operation
// rounded to double as the per-point kernel's. x is rounded to single precision
// by a conversion to float and back (round to nearest, the MXCSR default); the
// escape test compares m rounded to single precision with 4.0, which is the
// same as m > 4 + 2^-22 in double (the tie at 4 + 2^-22 rounds to 4.0, even).
// Nothing here uses an inline function shared with baseline code.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <immintrin.h>


#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/band_scale.h"
#include "fractal/engines/real_lanes.h"
#include "fractal/engines/vector_lanes.h"
#include "fractal/escape_band.h"

namespace {

constexpr int lanes = real_lanes_per_vector;
constexpr int vectors = 2;  // interleaved, to hide the latency of each iteration's chain
constexpr int steps_per_check = 4;
// Cycles are looked for at every fourth check (every 16 iterations): where no
// orbit settles, the comparisons and saves would otherwise cost a fifth of the
// time, and a cycle is found at most a few saving intervals later.
constexpr int checks_per_cycle_check = 4;
constexpr double escape_threshold = 0x1.000001p2;

#define LOADD(f) _mm256_load_pd(&s.f[v * lanes])
#define STORED(f, r) _mm256_store_pd(&s.f[v * lanes], r)
#define LOADI(f) _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.f[v * lanes]))
#define STOREI(f, r) _mm256_store_si256(reinterpret_cast<__m256i*>(&s.f[v * lanes]), r)

// Iterates every vector until at least `target` lanes are done (ended or
// empty). A done lane keeps its count: only active lanes count iterations, and
// the rest of its state is left to run on unused. Cycles are looked for as in
// the fixed-point engine.
void iterate_sw_lanes_until_done(RealLanes<vectors>& s, int16_t n, int target) {
  __m256d x[vectors], y[vectors], xx[vectors], yy[vectors], cr[vectors], ci[vectors], sx[vectors], sy[vectors];
  __m256i ns[vectors], i[vectors], done[vectors];
#pragma GCC unroll 8
  for (int v = 0; v < vectors; ++v) {
    x[v] = LOADD(x), y[v] = LOADD(y), xx[v] = LOADD(xx), yy[v] = LOADD(yy);
    cr[v] = LOADD(cr), ci[v] = LOADD(ci), i[v] = LOADI(i), done[v] = LOADI(done);
    sx[v] = LOADD(saved_x), sy[v] = LOADD(saved_y), ns[v] = LOADI(next_save);
  }
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d threshold = _mm256_set1_pd(escape_threshold);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i budget = _mm256_set1_epi64x(n);
  // The done lanes as bits, one per lane; counted only when they change.
  uint32_t done_bits = 0, counted_bits = 0;
  int done_lanes = 0;
  int checks = 0;
  do {
#pragma GCC unroll 4
    for (int u = 0; u < steps_per_check; ++u) {
#pragma GCC unroll 8
      for (int v = 0; v < vectors; ++v) {
        const __m256d t = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(_mm256_sub_pd(xx[v], yy[v]), cr[v])));
        y[v] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(x[v], y[v]), two), ci[v]);
        x[v] = t;
        xx[v] = _mm256_mul_pd(x[v], x[v]);
        yy[v] = _mm256_mul_pd(y[v], y[v]);
        const __m256i escaped =
            _mm256_castpd_si256(_mm256_cmp_pd(_mm256_add_pd(xx[v], yy[v]), threshold, _CMP_GT_OQ));
        const __m256i stays = _mm256_cmpeq_epi64(_mm256_or_si256(escaped, done[v]), zero);
        i[v] = _mm256_sub_epi64(i[v], stays);
        done[v] = _mm256_or_si256(done[v], _mm256_or_si256(escaped, _mm256_cmpeq_epi64(i[v], budget)));
      }
    }
    done_bits = 0;
    const bool cycle_check = ++checks % checks_per_cycle_check == 0;
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      if (cycle_check) {
        const __m256i active = _mm256_cmpeq_epi64(done[v], zero);
        const __m256i bx = _mm256_castpd_si256(x[v]), by = _mm256_castpd_si256(y[v]);
        const __m256i repeated = _mm256_and_si256(_mm256_cmpeq_epi64(bx, _mm256_castpd_si256(sx[v])),
                                                  _mm256_cmpeq_epi64(by, _mm256_castpd_si256(sy[v])));
        const __m256i cycle = _mm256_and_si256(active, repeated);
        i[v] = _mm256_blendv_epi8(i[v], budget, cycle);
        done[v] = _mm256_or_si256(done[v], cycle);
        const __m256d save = _mm256_castsi256_pd(_mm256_andnot_si256(_mm256_cmpgt_epi64(ns[v], i[v]), active));
        sx[v] = _mm256_blendv_pd(sx[v], x[v], save);
        sy[v] = _mm256_blendv_pd(sy[v], y[v], save);
        ns[v] = _mm256_add_epi64(ns[v], _mm256_and_si256(ns[v], _mm256_castpd_si256(save)));
      }
      done_bits |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(done[v]))) << (v * lanes);
    }
    if (done_bits != counted_bits) {
      counted_bits = done_bits;
      done_lanes = __builtin_popcount(done_bits);
    }
  } while (done_lanes < target);
#pragma GCC unroll 8
  for (int v = 0; v < vectors; ++v) {
    STORED(x, x[v]), STORED(y, y[v]), STORED(xx, xx[v]), STORED(yy, yy[v]);
    STOREI(i, i[v]), STOREI(done, done[v]);
    STORED(saved_x, sx[v]), STORED(saved_y, sy[v]), STOREI(next_save, ns[v]);
  }
}

#undef LOADD
#undef STORED
#undef LOADI
#undef STOREI

}  // namespace

void real_sw_row_avx2(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.n, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.n);
  constexpr int total = vectors * lanes;
  RealLanes<vectors> s;
  run_vector_lanes<total>(
      s, row.count, scale, bands, [&](int j, int k) { start_lane(s, j, row, k); },
      [&](int target) { iterate_sw_lanes_until_done(s, row.n, target); });
}

#endif
