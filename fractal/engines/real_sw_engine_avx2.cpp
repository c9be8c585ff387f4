// cplane-sw real-path row engine on AVX2: 4 doubles per vector, each operation
// rounded to double as the per-point kernel's. x is rounded to single precision
// by a conversion to float and back (round to nearest, the MXCSR default); the
// escape test compares m rounded to single precision with 4.0, which is the
// same as m > 4 + 2^-22 in double (the tie at 4 + 2^-22 rounds to 4.0, even).
// Nothing here uses an inline function shared with baseline code.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <immintrin.h>

#include "fractal/engines/avx2_engines.h"
#include "fractal/escape_band.h"

namespace {

constexpr int lanes = 4;
constexpr double escape_threshold = 0x1.000001p2;

template <int V>
struct alignas(32) RealLanes {
  double x[V * lanes], y[V * lanes], xx[V * lanes], yy[V * lanes];
  double cr[V * lanes], ci[V * lanes];
  double saved_x[V * lanes], saved_y[V * lanes];
  int64_t next_save[V * lanes];
  int64_t i[V * lanes];
  int64_t live[V * lanes];   // -1 while the lane holds a point
  int64_t ended[V * lanes];  // -1 when the lane's point ended in the last run
  int point[V * lanes];
};

template <int V>
void start_lane(RealLanes<V>& s, int j, const RowInputs& row, int k) {
  s.x[j] = row.zr[k];
  s.y[j] = row.zi[k];
  s.xx[j] = s.x[j] * s.x[j];
  s.yy[j] = s.y[j] * s.y[j];
  s.cr[j] = row.cr[k];
  s.ci[j] = row.ci[k];
  s.saved_x[j] = s.x[j];
  s.saved_y[j] = s.y[j];
  s.next_save[j] = 1;
  s.i[j] = 0;
  s.live[j] = -1;
  s.point[j] = k;
}

#define LOADD(f) _mm256_load_pd(&s.f[v * lanes])
#define STORED(f, r) _mm256_store_pd(&s.f[v * lanes], r)
#define LOADI(f) _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.f[v * lanes]))
#define STOREI(f, r) _mm256_store_si256(reinterpret_cast<__m256i*>(&s.f[v * lanes]), r)

template <int V, bool Cycles>
void iterate_until_an_end(RealLanes<V>& s, int16_t n) {
  __m256d x[V], y[V], xx[V], yy[V], cr[V], ci[V], sx[V], sy[V];
  __m256i ns[V], i[V], live[V], ended[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    x[v] = LOADD(x), y[v] = LOADD(y), xx[v] = LOADD(xx), yy[v] = LOADD(yy);
    cr[v] = LOADD(cr), ci[v] = LOADD(ci), i[v] = LOADI(i), live[v] = LOADI(live);
    if constexpr (Cycles) sx[v] = LOADD(saved_x), sy[v] = LOADD(saved_y), ns[v] = LOADI(next_save);
  }
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d threshold = _mm256_set1_pd(escape_threshold);
  const __m256i ones = _mm256_set1_epi64x(-1);
  const __m256i budget = _mm256_set1_epi64x(n);
  int any;
  do {
    any = 0;
  #pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
      const __m256d t = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_add_pd(_mm256_sub_pd(xx[v], yy[v]), cr[v])));
      y[v] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(x[v], y[v]), two), ci[v]);
      x[v] = t;
      xx[v] = _mm256_mul_pd(x[v], x[v]);
      yy[v] = _mm256_mul_pd(y[v], y[v]);
      const __m256i escaped =
          _mm256_castpd_si256(_mm256_cmp_pd(_mm256_add_pd(xx[v], yy[v]), threshold, _CMP_GT_OQ));
      i[v] = _mm256_sub_epi64(i[v], _mm256_andnot_si256(escaped, ones));
      if constexpr (Cycles) {
        const __m256i bx = _mm256_castpd_si256(x[v]), by = _mm256_castpd_si256(y[v]);
        const __m256i repeated = _mm256_and_si256(_mm256_cmpeq_epi64(bx, _mm256_castpd_si256(sx[v])),
                                                  _mm256_cmpeq_epi64(by, _mm256_castpd_si256(sy[v])));
        i[v] = _mm256_blendv_epi8(i[v], budget, _mm256_andnot_si256(escaped, repeated));
        const __m256d save = _mm256_castsi256_pd(_mm256_cmpeq_epi64(i[v], ns[v]));
        sx[v] = _mm256_blendv_pd(sx[v], x[v], save);
        sy[v] = _mm256_blendv_pd(sy[v], y[v], save);
        ns[v] = _mm256_add_epi64(ns[v], _mm256_and_si256(ns[v], _mm256_castpd_si256(save)));
      }
      ended[v] = _mm256_and_si256(_mm256_or_si256(escaped, _mm256_cmpeq_epi64(i[v], budget)), live[v]);
      any |= _mm256_movemask_epi8(ended[v]);
    }
  } while (!any);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    STORED(x, x[v]), STORED(y, y[v]), STORED(xx, xx[v]), STORED(yy, yy[v]);
    STOREI(i, i[v]), STOREI(ended, ended[v]);
    if constexpr (Cycles) STORED(saved_x, sx[v]), STORED(saved_y, sy[v]), STOREI(next_save, ns[v]);
  }
}

#undef LOADD
#undef STORED
#undef LOADI
#undef STOREI

}  // namespace

template <int V, bool Cycles>
void real_sw_row_avx2(const RowInputs& row, uint8_t* bands) {
  if (row.n <= 0) {
    for (int k = 0; k < row.count; ++k) bands[k] = static_cast<uint8_t>(band_of_count(0, row.n));
    return;
  }
  RealLanes<V> s;
  int next = 0;
  int live = 0;
  for (int j = 0; j < V * lanes; ++j) {
    if (next < row.count) {
      start_lane(s, j, row, next++);
      ++live;
    } else {
      s.x[j] = s.y[j] = s.xx[j] = s.yy[j] = s.cr[j] = s.ci[j] = s.saved_x[j] = s.saved_y[j] = 0;
      s.i[j] = s.live[j] = s.next_save[j] = 0;
      s.point[j] = -1;
    }
  }
  while (live > 0) {
    iterate_until_an_end<V, Cycles>(s, row.n);
    for (int j = 0; j < V * lanes; ++j) {
      if (!s.ended[j]) continue;
      bands[s.point[j]] = static_cast<uint8_t>(band_of_count(static_cast<int16_t>(s.i[j]), row.n));
      if (next < row.count) {
        start_lane(s, j, row, next++);
      } else {
        s.live[j] = 0;
        s.point[j] = -1;
        --live;
      }
    }
  }
}

template void real_sw_row_avx2<1, true>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<2, true>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<3, true>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<4, true>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<2, false>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<3, false>(const RowInputs&, uint8_t*);
template void real_sw_row_avx2<4, false>(const RowInputs&, uint8_t*);
#endif
