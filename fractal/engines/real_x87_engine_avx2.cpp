// cplane's real-path row engine on AVX2: 4 lanes of doubles, each iteration
// computed in double precision and checked, lane by lane, to be exactly the
// extended-precision result; a lane whose check fails does that iteration on
// the coprocessor, in long double, as the kernel does. Nothing here uses an
// inline function shared with baseline code.
//
// With x a float value and y a double (u = 2^-53 for double, 2^-64 extended),
// and y either 0 or at least 2^-500 in magnitude (else the lane falls back), so
// that no product below underflows and every error is relative:
//
// t = float(((x*x) - (y*y)) + cr). xx = x*x is exact in double; yy = fl(y*y);
//   td = fl(fl(xx - yy) + cr). Both computations make three roundings, each
//   within u of a result below M = x^2 + y^2 + |cr| (to (1+u)^3), so td lies
//   within 3.01 * 2^-53 M of the extended value. e = fl(xx + yy + |cr|) * 2^-50
//   is twice that at least and at least ulp(td) (or 0 when all is exactly 0):
//   fl(td - e) and fl(td + e) enclose the extended value, and when both round
//   to the same float (bit for bit: -0 is not +0), so does it, rounding to float
//   being monotone.
//
// y' = double(((x*y)*2) + ci). y splits exactly into yh (its top 26 bits) and
//   yl = y - yh; a = x*yh and b = x*yl are exact (at most 51 bits), so
//   S = 2a + 2b + ci exactly. TwoSum gives s + e1 = 2a + ci exactly,
//   rr = fl(2b + e1) errs by at most u|rr| < 2^-77 (|2xy| + |s|), and, where
//   |rr| <= |s| (else the lane falls back), Fast2Sum gives hi + lo = s + rr
//   exactly. The extended value R = fl64(fl64(x*y)*2 + ci) lies within
//   2^-64 (|2xy| + |S|) (1 + 2^-63) of S, so within 2^-63.9 (|2xy| + |S|) of
//   hi + lo; ey = (|2a| + |hi|) * 2^-62 is twice that at least. When
//   fl(|lo| + ey) is below half the spacing of the doubles at hi (the smaller
//   half where hi is a power of two), R lies strictly within hi's rounding
//   interval and rounds to hi. A zero or tiny hi has no such half spacing and
//   falls back, so the sign of a zero y' is never guessed, except where x*y and
//   ci are zeros: then fl(fl(x*y)*2 + ci) in double is the same operations on
//   the same zeros as in extended, with the same signed zero.
//
// m = t^2 + y'^2 > 4, in extended. m_d = fl(t^2 + fl(y'^2)) is within
//   2.02 * 2^-53 m of the extended m, below 2^-49 near 4: beyond 4 +- 2^-48 the
//   double comparison decides as the extended one.
#if defined(CPLANE_ARITH_EXTENDED)
#include <immintrin.h>

#include <cstring>

#include "common/types.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/band_scale.h"
#include "fractal/engines/real_lanes.h"
#include "fractal/engines/vector_lanes.h"
#include "fractal/engines/checked_step_avx2.h"
#include "fractal/escape_band.h"

namespace {

constexpr int lanes = real_lanes_per_vector;
constexpr int steps_per_check = 4;
constexpr int checks_per_cycle_check = 4;  // cycles looked for every 16 iterations

struct Constants {
  __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  __m256d high_26_bits = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<int64_t>(0xFFFFFFFFF8000000ull)));
  __m256i exponent_bits = _mm256_set1_epi64x(0x7FF0000000000000);
  __m256i fraction_bits = _mm256_set1_epi64x(0x000FFFFFFFFFFFFF);
  __m256i ulp_shift = _mm256_set1_epi64x(int64_t{53} << 52);  // 2^e to 2^(e-53), in the exponent field
  __m256i one_exponent = _mm256_set1_epi64x(int64_t{1} << 52);
  __m256i tiny_y = _mm256_set1_epi64x(0x20B0000000000000);  // the bits of 2^-500
  __m256d t_scale = _mm256_set1_pd(0x1p-50);
  __m256d y_scale = _mm256_set1_pd(0x1p-62);
  __m256d escape_above = _mm256_set1_pd(4.0 + 0x1p-48);
  __m256d stay_below = _mm256_set1_pd(4.0 - 0x1p-48);
  __m256i zero = _mm256_setzero_si256();
};

// The kernel's iteration for one lane, in long double; returns whether it escapes.
__attribute__((noinline)) bool extended_step(double x, double y, double cr, double ci, float& t, double& ny) {
  t = static_cast<float>((static_cast<long double>(x) * x - static_cast<long double>(y) * y) + cr);
  ny = static_cast<double>((static_cast<long double>(x) * y) * 2.0 + ci);
  const double nx = t;
  return static_cast<long double>(nx) * nx + static_cast<long double>(ny) * ny > 4.0;
}

struct StepResult {
  __m256d x, y, xx, yy;  // the new x (a float value), y, x*x and fl(y*y)
  __m256d escaped;       // all ones where the lane escapes
};

// Redoes on the coprocessor the lanes of `unsure`, from the old x and y.
__attribute__((noinline)) void fall_back(StepResult& r, int unsure, __m256d x, __m256d y, __m256d cr, __m256d ci,
                                         int& fallbacks) {
  alignas(32) double ox[lanes], oy[lanes], ocr[lanes], oci[lanes], nx[lanes], ny[lanes], xx[lanes], yy[lanes];
  alignas(32) uint64_t esc[lanes];
  _mm256_store_pd(ox, x), _mm256_store_pd(oy, y), _mm256_store_pd(ocr, cr), _mm256_store_pd(oci, ci);
  _mm256_store_pd(nx, r.x), _mm256_store_pd(ny, r.y), _mm256_store_pd(xx, r.xx), _mm256_store_pd(yy, r.yy);
  _mm256_store_pd(reinterpret_cast<double*>(esc), r.escaped);
  for (int k = 0; k < lanes; ++k) {
    if (!(unsure & (1 << k))) continue;
    ++fallbacks;
    float t;
    const bool escaped = extended_step(ox[k], oy[k], ocr[k], oci[k], t, ny[k]);
    nx[k] = t;
    xx[k] = nx[k] * nx[k];
    yy[k] = ny[k] * ny[k];
    esc[k] = escaped ? ~uint64_t{0} : 0;
  }
  r.x = _mm256_load_pd(nx), r.y = _mm256_load_pd(ny), r.xx = _mm256_load_pd(xx), r.yy = _mm256_load_pd(yy);
  r.escaped = _mm256_load_pd(reinterpret_cast<const double*>(esc));
}

// One checked iteration of 4 lanes; xx = x*x and yy = fl(y*y) come in with x, y.
// Lanes outside `live` (a 4-bit mask) never fall back.
inline __attribute__((always_inline)) StepResult checked_step(const Constants& k, __m256d x, __m256d y, __m256d xx,
                                                              __m256d yy, __m256d cr, __m256d ci, int live,
                                                              int& fallbacks) {
  // t
  const __m256d td = _mm256_add_pd(_mm256_sub_pd(xx, yy), cr);
  const __m256d big_m = _mm256_add_pd(_mm256_add_pd(xx, yy), _mm256_and_pd(cr, k.abs_mask));
  const __m256d e = _mm256_mul_pd(big_m, k.t_scale);
  const __m128 t_low = _mm256_cvtpd_ps(_mm256_sub_pd(td, e));
  const __m128 t_high = _mm256_cvtpd_ps(_mm256_add_pd(td, e));
  const __m128i t_same = _mm_cmpeq_epi32(_mm_castps_si128(t_low), _mm_castps_si128(t_high));
  StepResult r;
  r.x = _mm256_cvtps_pd(t_low);
  // y: S = 2a + 2b + ci exactly, then hi + lo = s + rr (Fast2Sum, exact when |s| >= |rr|)
  const __m256d yh = _mm256_and_pd(y, k.high_26_bits);
  const __m256d yl = _mm256_sub_pd(y, yh);
  const __m256d a = _mm256_mul_pd(x, yh);
  const __m256d a2 = _mm256_add_pd(a, a);
  const __m256d b = _mm256_mul_pd(x, yl);
  const __m256d b2 = _mm256_add_pd(b, b);
  const __m256d s = _mm256_add_pd(a2, ci);
  const __m256d s_ci = _mm256_sub_pd(s, a2);
  const __m256d e1 = _mm256_add_pd(_mm256_sub_pd(a2, _mm256_sub_pd(s, s_ci)), _mm256_sub_pd(ci, s_ci));
  const __m256d rr = _mm256_add_pd(b2, e1);
  const __m256d hi = _mm256_add_pd(s, rr);
  const __m256d lo = _mm256_add_pd(_mm256_sub_pd(s, hi), rr);
  const __m256i s_abs = _mm256_castpd_si256(_mm256_and_pd(s, k.abs_mask));
  const __m256i rr_abs = _mm256_castpd_si256(_mm256_and_pd(rr, k.abs_mask));
  const __m256d ey = _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(a2, k.abs_mask), _mm256_and_pd(hi, k.abs_mask)), k.y_scale);
  const __m256i slack = _mm256_castpd_si256(_mm256_add_pd(_mm256_and_pd(lo, k.abs_mask), ey));
  // Half the spacing of the doubles at hi (half of that at a power of two, where
  // the spacing below is smaller); not positive, so failing, for a zero or tiny hi.
  const __m256i hi_bits = _mm256_castpd_si256(hi);
  const __m256i power_of_two = _mm256_cmpeq_epi64(_mm256_and_si256(hi_bits, k.fraction_bits), k.zero);
  const __m256i half_ulp = _mm256_sub_epi64(_mm256_sub_epi64(_mm256_and_si256(hi_bits, k.exponent_bits), k.ulp_shift),
                                            _mm256_and_si256(power_of_two, k.one_exponent));
  const __m256i y_same = _mm256_andnot_si256(_mm256_cmpgt_epi64(rr_abs, s_abs), _mm256_cmpgt_epi64(half_ulp, slack));
  const __m256i y_abs = _mm256_castpd_si256(_mm256_and_pd(y, k.abs_mask));
  const __m256i y_tiny =
      _mm256_andnot_si256(_mm256_cmpeq_epi64(y_abs, k.zero), _mm256_cmpgt_epi64(k.tiny_y, y_abs));
  // x*y and ci both zeros: y' is a zero whose sign double arithmetic gives as
  // the extended one does.
  const __m256d p = _mm256_mul_pd(x, y);
  const __m256i zeros = _mm256_cmpeq_epi64(
      _mm256_castpd_si256(_mm256_and_pd(_mm256_or_pd(p, ci), k.abs_mask)), k.zero);
  r.y = _mm256_blendv_pd(hi, _mm256_add_pd(_mm256_add_pd(p, p), ci), _mm256_castsi256_pd(zeros));
  // m
  r.xx = _mm256_mul_pd(r.x, r.x);
  r.yy = _mm256_mul_pd(r.y, r.y);
  const __m256d m = _mm256_add_pd(r.xx, r.yy);
  r.escaped = _mm256_cmp_pd(m, k.escape_above, _CMP_GT_OQ);
  const __m256d m_sure = _mm256_or_pd(r.escaped, _mm256_cmp_pd(m, k.stay_below, _CMP_LT_OQ));
  const __m256i y_known = _mm256_andnot_si256(y_tiny, _mm256_or_si256(y_same, zeros));
  const __m256d sure = _mm256_and_pd(_mm256_and_pd(_mm256_castsi256_pd(y_known), m_sure),
                                     _mm256_castsi256_pd(_mm256_cvtepi32_epi64(t_same)));
  const int unsure = ~_mm256_movemask_pd(sure) & live;
  if (__builtin_expect(unsure != 0, 0)) fall_back(r, unsure, x, y, cr, ci, fallbacks);
  return r;
}

#define LOADD(f) _mm256_load_pd(&s.f[v * lanes])
#define STORED(f, r) _mm256_store_pd(&s.f[v * lanes], r)
#define LOADI(f) _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.f[v * lanes]))
#define STOREI(f, r) _mm256_store_si256(reinterpret_cast<__m256i*>(&s.f[v * lanes]), r)

// Iterates every vector until at least `target` lanes are done (ended or
// empty), as the cplane-sw engine does; a done lane keeps its count.
template <int V, bool Cycles>
void iterate_until_done(RealLanes<V>& s, int16_t n, int target) {
  const Constants k;
  __m256d x[V], y[V], xx[V], yy[V], cr[V], ci[V], sx[V], sy[V];
  __m256i ns[V], i[V], done[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    x[v] = LOADD(x), y[v] = LOADD(y), xx[v] = LOADD(xx), yy[v] = LOADD(yy);
    cr[v] = LOADD(cr), ci[v] = LOADD(ci), i[v] = LOADI(i), done[v] = LOADI(done);
    if constexpr (Cycles) sx[v] = LOADD(saved_x), sy[v] = LOADD(saved_y), ns[v] = LOADI(next_save);
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i budget = _mm256_set1_epi64x(n);
  int fallbacks = 0;
  uint32_t done_bits = 0, counted_bits = 0;
  int done_lanes = 0;
  int checks = 0;
  do {
    for (int u = 0; u < steps_per_check; ++u) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const int live = ~_mm256_movemask_pd(_mm256_castsi256_pd(done[v])) & 0xF;
        const StepResult r = checked_step(k, x[v], y[v], xx[v], yy[v], cr[v], ci[v], live, fallbacks);
        x[v] = r.x, y[v] = r.y, xx[v] = r.xx, yy[v] = r.yy;
        const __m256i escaped = _mm256_castpd_si256(r.escaped);
        const __m256i stays = _mm256_cmpeq_epi64(_mm256_or_si256(escaped, done[v]), zero);
        i[v] = _mm256_sub_epi64(i[v], stays);
        done[v] = _mm256_or_si256(done[v], _mm256_or_si256(escaped, _mm256_cmpeq_epi64(i[v], budget)));
      }
    }
    done_bits = 0;
    const bool cycle_check = Cycles && ++checks % checks_per_cycle_check == 0;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      if constexpr (Cycles) if (cycle_check) {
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
  for (int v = 0; v < V; ++v) {
    STORED(x, x[v]), STORED(y, y[v]), STORED(xx, xx[v]), STORED(yy, yy[v]);
    STOREI(i, i[v]), STOREI(done, done[v]);
    if constexpr (Cycles) STORED(saved_x, sx[v]), STORED(saved_y, sy[v]), STOREI(next_save, ns[v]);
  }
}

#undef LOADD
#undef STORED
#undef LOADI
#undef STOREI

}  // namespace

template <int V, bool Cycles>
void real_x87_row_avx2(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.n, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.n);
  constexpr int total = V * lanes;
  RealLanes<V> s;
  run_vector_lanes<total>(
      s, row.count, scale, bands, [&](int j, int k) { start_lane(s, j, row, k); },
      [&](int target) { iterate_until_done<V, Cycles>(s, row.n, target); });
}

template void real_x87_row_avx2<1, true>(const RowInputs&, uint8_t*);
template void real_x87_row_avx2<2, true>(const RowInputs&, uint8_t*);
template void real_x87_row_avx2<3, true>(const RowInputs&, uint8_t*);
template void real_x87_row_avx2<2, false>(const RowInputs&, uint8_t*);
template void real_x87_row_avx2<3, false>(const RowInputs&, uint8_t*);

void checked_real_step_avx2(const double* x, const double* y, const double* cr, const double* ci, float* t,
                            double* ny, bool* escaped, int& fallbacks) {
  const Constants k;
  const __m256d vx = _mm256_loadu_pd(x), vy = _mm256_loadu_pd(y);
  const StepResult r = checked_step(k, vx, vy, _mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy), _mm256_loadu_pd(cr),
                                    _mm256_loadu_pd(ci), 0xF, fallbacks);
  alignas(32) double nx[lanes], esc[lanes];
  _mm256_store_pd(nx, r.x);
  _mm256_storeu_pd(ny, r.y);
  _mm256_store_pd(esc, r.escaped);
  for (int j = 0; j < lanes; ++j) {
    t[j] = static_cast<float>(nx[j]);
    uint64_t bits;
    std::memcpy(&bits, &esc[j], 8);
    escaped[j] = bits != 0;
  }
}
#endif
