// cplane-sw real-path row engine on vectors of two doubles (double2.h),
// the AVX2 engine's windows (windows_engine_avx2.cpp, whose opening comment
// explains them) with two lanes a vector: each operation rounded to double as
// the per-point kernel's, x rounded to single precision through float, and the
// escape test m > 4 + 2^-22 in double. The largest m is kept by a comparison,
// which keeps the largest so far where the new m is NaN.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <cstdint>

#include "fractal/engines/lanes/double2.h"
#include "fractal/engines/portable_engines.h"
#include "fractal/engines/windows/sw_windows.h"

namespace {

constexpr int lanes = 2;
// x, y and m of 5 vectors fit 16 registers.
constexpr int vectors = 5;

#define LANES(f) (&r.s.f[v * lanes])

// Runs windows until every lane is empty. After a window in which a lane
// escaped, ended its budget or repeated a saved state, the lanes go to memory
// to be resolved and refilled, and are loaded again.
template <int V>
void run_sw_windows(SwRow<V, lanes>& r) {
  const f64x2 threshold = splat(escape_threshold);
  f64x2 x[V], y[V], m[V];
  const auto load = [&] {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) x[v] = load2(LANES(x)), y[v] = load2(LANES(y)), m[v] = load2(LANES(largest_m));
  };
  load();
  for (;; ++r.window) {
#pragma GCC unroll 16
    for (int k = 0; k < window_steps; ++k) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const f64x2 xx = x[v] * x[v], yy = y[v] * y[v];
        const f64x2 mk = xx + yy;
        store2(LANES(m[k]), mk);
        m[v] = select(mk > m[v], mk, m[v]);  // a NaN m keeps the largest so far
        const f64x2 t = (xx - yy) + load2(LANES(cr));
        const f64x2 p = x[v] * y[v];
        y[v] = (p + p) + load2(LANES(ci));  // p + p is p * 2, exactly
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
        const i64x2 sx = load2(LANES(saved_x)), sy = load2(LANES(saved_y));
        repeated |= lane_bits((bx == sx) & (by == sy)) << (v * lanes);
        // Saves after windows first, first + 1, first + 3, first + 7, ...
        const i64x2 save_at = load2(LANES(save_at)), first = load2(LANES(first));
        const i64x2 save = ~(save_at > now);
        store2(LANES(saved_x), select_bits(save, bx, sx));
        store2(LANES(saved_y), select_bits(save, by, sy));
        store2(LANES(save_at), select_bits(save, (now + now) - (first - splat_bits(1)), save_at));
      }
    }
    if (!escaped && !repeated && r.window != r.budget_window) continue;
    uint32_t resolve = repeated;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      store2(LANES(x), x[v]), store2(LANES(y), y[v]), store2(LANES(largest_m), m[v]);
      resolve |= lane_bits(m[v] > threshold) << (v * lanes);
    }
    r.resolve_lanes(resolve);
    if (r.live == 0) return;
    load();
  }
}

#undef LANES

}  // namespace

void windows_simd128_row(const RowInputs& row, uint8_t* bands) {
  sw_windows_row<vectors, lanes, run_sw_windows<vectors>>(row, bands);
}

#endif
