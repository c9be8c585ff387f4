// cplane-sw real-path row engine on AVX2: 4 doubles per vector, each operation
// rounded to double as the per-point kernel's. x is rounded to single precision
// by a conversion to float and back (round to nearest, the MXCSR default); the
// escape test compares m rounded to single precision with 4.0, which is the
// same as m > 4 + 2^-22 in double (the tie at 4 + 2^-22 rounds to 4.0, even).
//
// The lanes run windows of `window_steps` iterations with no per-iteration
// bookkeeping: each iteration squares the state it starts from and keeps the
// largest m so far, so only x and y (and that m) stay in registers, and the m
// of a window's last state is taken by the next window. A point's first
// iteration is done on scalars, so every state a lane holds is an iterate,
// whose m the kernel tests. After a window, a lane whose largest m passed the
// bound, or whose budget ends within the window, or whose state repeats a
// saved one, is resolved from the window's record of each iteration's m, which
// gives the kernel's count; its lane then takes the row's next point.
// Past an escape a lane runs on to the window's end unused; its values may
// overflow to infinity or become NaN, which the largest m keeps out (vmaxpd
// returns its second operand, the kept maximum, where the new m is NaN).
//
// Nothing here uses an inline function shared with baseline code with external
// linkage (sw_windows.h and band_scale.h are internal to each file).
#if defined(CPLANE_ARITH_SOFTWARE)
#include <immintrin.h>

#include <cstdint>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/windows/sw_windows.h"

namespace {

constexpr int lanes = 4;
// Interleaved: one iteration's chain takes about 20 cycles on Zen 1 and the
// iteration's 11 operations about 5 cycles a vector, so 5 vectors keep the
// floating-point pipes busy; x, y and m of 5 vectors fit the 16 registers.
constexpr int vectors = 5;

#define LANES(f) (&r.s.f[v * lanes])

// Runs windows until every lane is empty. After a window in which a lane
// escaped, ended its budget or repeated a saved state, the lanes go to memory
// to be resolved and refilled, and are loaded again.
template <int V>
void run_sw_windows(SwRow<V, lanes>& r) {
  const __m256d threshold = _mm256_set1_pd(escape_threshold);
  __m256d x[V], y[V], m[V];
  const auto load = [&] {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      x[v] = _mm256_load_pd(LANES(x)), y[v] = _mm256_load_pd(LANES(y));
      m[v] = _mm256_load_pd(LANES(largest_m));
    }
  };
  load();
  for (;; ++r.window) {
#pragma GCC unroll 16
    for (int k = 0; k < window_steps; ++k) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const __m256d xx = _mm256_mul_pd(x[v], x[v]), yy = _mm256_mul_pd(y[v], y[v]);
        const __m256d mk = _mm256_add_pd(xx, yy);
        _mm256_store_pd(LANES(m[k]), mk);
        m[v] = _mm256_max_pd(mk, m[v]);
        const __m256d t = _mm256_add_pd(_mm256_sub_pd(xx, yy), _mm256_load_pd(LANES(cr)));
        const __m256d p = _mm256_mul_pd(x[v], y[v]);
        y[v] = _mm256_add_pd(_mm256_add_pd(p, p), _mm256_load_pd(LANES(ci)));  // p + p is p * 2, exactly
        x[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(t));
      }
    }
    __m256d any_m = m[0];
#pragma GCC unroll 8
    for (int v = 1; v < V; ++v) any_m = _mm256_max_pd(any_m, m[v]);
    const bool escaped = _mm256_movemask_pd(_mm256_cmp_pd(any_m, threshold, _CMP_GT_OQ)) != 0;
    uint32_t repeated = 0;
    if ((r.window + 1) % windows_per_cycle_check == 0) {
      const __m256i now = _mm256_set1_epi64x(r.window);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const __m256i bx = _mm256_castpd_si256(x[v]), by = _mm256_castpd_si256(y[v]);
        const __m256i sx = _mm256_load_si256(reinterpret_cast<const __m256i*>(LANES(saved_x)));
        const __m256i sy = _mm256_load_si256(reinterpret_cast<const __m256i*>(LANES(saved_y)));
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi64(bx, sx), _mm256_cmpeq_epi64(by, sy));
        repeated |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(same))) << (v * lanes);
        // Saves after windows first, first + 1, first + 3, first + 7, ...
        const __m256i save_at = _mm256_load_si256(reinterpret_cast<const __m256i*>(LANES(save_at)));
        const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(LANES(first)));
        const __m256i save = _mm256_xor_si256(_mm256_cmpgt_epi64(save_at, now), _mm256_set1_epi64x(-1));
        _mm256_store_si256(reinterpret_cast<__m256i*>(LANES(saved_x)), _mm256_blendv_epi8(sx, bx, save));
        _mm256_store_si256(reinterpret_cast<__m256i*>(LANES(saved_y)), _mm256_blendv_epi8(sy, by, save));
        const __m256i doubled = _mm256_sub_epi64(_mm256_add_epi64(now, now), _mm256_sub_epi64(first, _mm256_set1_epi64x(1)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(LANES(save_at)), _mm256_blendv_epi8(save_at, doubled, save));
      }
    }
    if (!escaped && !repeated && r.window != r.budget_window) continue;
    uint32_t resolve = repeated;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      _mm256_store_pd(LANES(x), x[v]), _mm256_store_pd(LANES(y), y[v]);
      _mm256_store_pd(LANES(largest_m), m[v]);
      resolve |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(m[v], threshold, _CMP_GT_OQ))) << (v * lanes);
    }
    r.resolve_lanes(resolve);
    if (r.live == 0) return;
    load();
  }
}

#undef LANES

}  // namespace

void windows_avx2_row(const RowInputs& row, uint8_t* bands) {
  sw_windows_row<vectors, lanes, run_sw_windows<vectors>>(row, bands);
}

#endif
