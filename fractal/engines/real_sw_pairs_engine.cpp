// cplane-sw real-path row engine on vectors of two doubles (double_pairs.h),
// the AVX2 engine's windows (real_sw_engine_avx2.cpp, whose opening comment
// explains them) with two lanes a vector: each operation rounded to double as
// the per-point kernel's, x rounded to single precision through float, and the
// escape test m > 4 + 2^-22 in double. The largest m is kept by a comparison,
// which keeps the largest so far where the new m is NaN.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <cstdint>
#include <cstring>

#include "fractal/engines/band_scale.h"
#include "fractal/engines/double_pairs.h"
#include "fractal/engines/scalar_engines.h"

namespace {

constexpr int lanes = 2;
// x, y and m of 5 vectors fit 16 registers.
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
struct alignas(16) SwLanes {
  static constexpr int n = V * lanes;
  double x[n], y[n], cr[n], ci[n];
  double largest_m[n];              // of the point so far; 0 for an empty lane
  double m[steps][n];               // the window's m of each state it starts an iteration from
  int64_t saved_x[n], saved_y[n];   // the bits of a state at an earlier window's end
  int64_t first[n];                 // the window the lane's point started with
  int64_t save_at[n];               // the window after which to save the state next
  int32_t last[n];                  // the window within which the budget ends
  int point[n];                     // -1 for an empty lane
};

int64_t bits_of_double(double v) {
  int64_t b;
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
    s.saved_x[j] = s.saved_y[j] = -1;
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
  const f64x2 threshold = splat(escape_threshold);
  f64x2 x[V], y[V], m[V];
  const auto load = [&] {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) x[v] = load_pair(LANES(x)), y[v] = load_pair(LANES(y)), m[v] = load_pair(LANES(largest_m));
  };
  load();
  for (;; ++r.window) {
#pragma GCC unroll 16
    for (int k = 0; k < steps; ++k) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const f64x2 xx = x[v] * x[v], yy = y[v] * y[v];
        const f64x2 mk = xx + yy;
        store_pair(LANES(m[k]), mk);
        m[v] = select(mk > m[v], mk, m[v]);  // a NaN m keeps the largest so far
        const f64x2 t = (xx - yy) + load_pair(LANES(cr));
        const f64x2 p = x[v] * y[v];
        y[v] = (p + p) + load_pair(LANES(ci));  // p + p is p * 2, exactly
        x[v] = rounded_to_float(t);
      }
    }
    f64x2 any_m = m[0];
#pragma GCC unroll 8
    for (int v = 1; v < V; ++v) any_m = select(m[v] > any_m, m[v], any_m);
    const bool escaped = any(any_m > threshold);
    uint32_t repeated = 0;
    if ((r.window + 1) % windows_per_cycle_check == 0) {
      const i64x2 now = splat_bits(r.window);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const i64x2 bx = bits_of(x[v]), by = bits_of(y[v]);
        const i64x2 sx = load_pair(LANES(saved_x)), sy = load_pair(LANES(saved_y));
        repeated |= lane_bits((bx == sx) & (by == sy)) << (v * lanes);
        // Saves after windows first, first + 1, first + 3, first + 7, ...
        const i64x2 save_at = load_pair(LANES(save_at)), first = load_pair(LANES(first));
        const i64x2 save = ~(save_at > now);
        store_pair(LANES(saved_x), select_bits(save, bx, sx));
        store_pair(LANES(saved_y), select_bits(save, by, sy));
        store_pair(LANES(save_at), select_bits(save, (now + now) - (first - splat_bits(1)), save_at));
      }
    }
    if (!escaped && !repeated && r.window != r.budget_window) continue;
    uint32_t resolve = repeated;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      store_pair(LANES(x), x[v]), store_pair(LANES(y), y[v]), store_pair(LANES(largest_m), m[v]);
      resolve |= lane_bits(m[v] > threshold) << (v * lanes);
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

void real_sw_pairs_row(const RowInputs& row, uint8_t* bands) { real_sw_row_windows<vectors>(row, bands); }

#endif
