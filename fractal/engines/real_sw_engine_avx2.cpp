// cplane-sw real-path row engine on AVX2: 4 doubles per vector, each operation
// rounded to double as the per-point kernel's. x is rounded to single precision
// by a conversion to float and back (round to nearest, the MXCSR default); the
// escape test compares m rounded to single precision with 4.0, which is the
// same as m > 4 + 2^-22 in double (the tie at 4 + 2^-22 rounds to 4.0, even).
//
// The lanes run windows of `steps` iterations with no per-iteration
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
// Nothing here uses an inline function shared with baseline code.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/band_scale.h"

namespace {

constexpr int lanes = 4;
// Interleaved: one iteration's chain takes about 20 cycles on Zen 1 and the
// iteration's 11 operations about 5 cycles a vector, so 5 vectors keep the
// floating-point pipes busy; x, y and m of 5 vectors fit the 16 registers.
constexpr int vectors = 5;
constexpr int steps = 4;  // iterations a window
// Cycles are looked for every 16 iterations: where no orbit settles, the
// comparisons and saves would otherwise cost a fifth of the time, and a cycle
// is found at most a few saving intervals later.
constexpr int cycle_interval = 16;
constexpr int windows_per_cycle_check = cycle_interval / steps > 0 ? cycle_interval / steps : 1;
constexpr double escape_threshold = 0x1.000001p2;

// Windows are numbered from 0 in a row. A lane's point starts with window
// `first` from its first iterate; at the start of window t its count, if it
// has not escaped, is 1 + (t - first) * steps.
template <int V>
struct alignas(32) SwLanes {
  static constexpr int n = V * lanes;
  double x[n], y[n], cr[n], ci[n];
  double largest_m[n];              // of the point so far; 0 for an empty lane
  double m[steps][n];               // the window's m of each state it starts an iteration from
  uint64_t saved_x[n], saved_y[n];  // the bits of a state at an earlier window's end
  int64_t first[n];                 // the window the lane's point started with
  int64_t save_at[n];               // the window after which to save the state next
  int32_t last[n];                  // the window within which the budget ends
  int point[n];                     // -1 for an empty lane
};

uint64_t bits_of_double(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// One iteration with the vector loop's operations in its order; true when the
// new state escapes.
bool escapes_after_step(double& x, double& y, double cr, double ci) {
  const double xx = x * x, yy = y * y;
  const double t = static_cast<double>(static_cast<float>((xx - yy) + cr));
  y = ((x * y) * 2.0) + ci;
  x = t;
  return x * x + y * y > escape_threshold;
}

// The count of lane j, whose point entered the window with count i >= 1, from
// the m of its iterates i, i + 1, ... (the window's record, then the m of the
// state it ends with, which the next window would test first). Reached only
// for a lane that escaped, ended its budget or repeated a saved state in the
// window; in the last case no iterate escapes and the orbit is periodic: the
// budget.
template <int V>
int16_t count_of_window(const SwLanes<V>& s, int j, int32_t i, int16_t n) {
  for (int k = 0; k <= steps; ++k, ++i) {
    const double m = k < steps ? s.m[k][j] : s.x[j] * s.x[j] + s.y[j] * s.y[j];
    if (m > escape_threshold) return static_cast<int16_t>(i - 1);
    if (i == n) return n;
  }
  return n;
}

template <int V>
struct SwRow {
  const RowInputs& row;
  BandScale scale;
  uint8_t* bands;
  SwLanes<V> s;
  int next = 0;
  int live = 0;
  int32_t window = 0;
  int32_t budget_window = INT32_MAX;  // the first window within which a lane's budget ends

  // Gives lane j the row's next point whose first iteration neither escapes
  // nor ends the budget, from that iterate, starting with window `start`, and
  // bands the others on the way; leaves the lane empty (at 0 for ever, which
  // never escapes nor matches its saved bits) when none is left.
  void fill_lane(int j, int32_t start) {
    s.largest_m[j] = 0;
    while (next < row.count) {
      const int k = next++;
      double x = row.zr[k], y = row.zi[k];
      if (escapes_after_step(x, y, row.cr[k], row.ci[k]) || row.n == 1) {
        bands[k] = scaled_band(scale, static_cast<int16_t>(row.n == 1 && x * x + y * y <= escape_threshold));
        continue;
      }
      s.x[j] = x;
      s.y[j] = y;
      s.cr[j] = row.cr[k];
      s.ci[j] = row.ci[k];
      s.saved_x[j] = bits_of_double(x);
      s.saved_y[j] = bits_of_double(y);
      s.first[j] = s.save_at[j] = start;
      s.last[j] = start + (row.n - 1 + steps - 1) / steps - 1;  // n - 1 iterations left
      s.point[j] = k;
      ++live;
      if (s.last[j] < budget_window) budget_window = s.last[j];
      return;
    }
    s.x[j] = s.y[j] = s.cr[j] = s.ci[j] = 0;
    s.saved_x[j] = s.saved_y[j] = ~uint64_t{0};
    s.first[j] = s.save_at[j] = s.last[j] = INT32_MAX;
    s.point[j] = -1;
  }

  // Resolves and refills the lanes of `resolve` (one bit per lane) after the
  // current window, and those whose budget ends within it.
  void resolve_lanes(uint32_t resolve) {
    if (window == budget_window) {
      budget_window = INT32_MAX;
      for (int j = 0; j < V * lanes; ++j) {
        if (s.last[j] == window) resolve |= 1u << j;
        else if (s.last[j] < budget_window) budget_window = s.last[j];
      }
    }
    for (; resolve; resolve &= resolve - 1) {
      const int j = __builtin_ctz(resolve);
      const auto count_at_start = static_cast<int32_t>(1 + (window - s.first[j]) * steps);
      const int16_t c = count_of_window(s, j, count_at_start, row.n);
      bands[s.point[j]] = scaled_band(scale, c);
      --live;
      fill_lane(j, window + 1);
    }
  }
};

#define LANES(f) (&r.s.f[v * lanes])

// Runs windows until every lane is empty. After a window in which a lane
// escaped, ended its budget or repeated a saved state, the lanes go to memory
// to be resolved and refilled, and are loaded again.
template <int V>
void run_sw_windows(SwRow<V>& r) {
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
    for (int k = 0; k < steps; ++k) {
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

template <int V>
void real_sw_row_windows(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.n, row.count, bands)) return;
  SwRow<V> r{row, band_scale_of(row.n), bands, {}};
  for (int j = 0; j < V * lanes; ++j) r.fill_lane(j, 0);
  if (r.live > 0) run_sw_windows(r);
}

}  // namespace

void real_sw_row_avx2(const RowInputs& row, uint8_t* bands) { real_sw_row_windows<vectors>(row, bands); }

#endif
