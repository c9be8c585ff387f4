// cplane-sw's vector loop over windows (windows_engine_avx2.cpp's opening
// comment explains the scheme), written once over a vector type W, which each
// engine file defines for its instruction set:
//   W::lanes, W::F (doubles), W::I (64-bit integers of the same lanes);
//   load, store of F from and to double*, and of I from and to int64_t*;
//   add, sub, mul on F, each rounded to double; add, sub and splat on I;
//   keep_larger(candidate, kept): the larger, `kept` where `candidate` is NaN;
//   largest_of(a, b): the larger of two values that are not NaN;
//   rounded_to_float(F): each lane rounded to float, to nearest, and back;
//   above(F a, F b): one bit per lane where a > b; any_above(a, b): one is set;
//   bits_of(F): the bits of the doubles; both_equal(a, b, c, d): one bit per
//   lane where a == b and c == d; not_greater(a, b): all ones where a <= b;
//   where(mask, yes, no): lane by lane.
// Internal linkage, as sw_windows.h.
#pragma once

#include <cstdint>

#include "fractal/engines/lanes/rhythm.h"
#include "fractal/engines/windows/sw_windows.h"

namespace {

// Runs windows until every lane is empty. After a window in which a lane
// escaped, ended its budget or repeated a saved state, the lanes go to memory
// to be resolved and refilled, and are loaded again.
template <class W, int V>
void run_sw_windows(SwRow<V, W::lanes>& r) {
  using F = typename W::F;
  using I = typename W::I;
  constexpr int lanes = W::lanes;
#define LANES(f) (&r.s.f[v * lanes])
  const F threshold = W::splat(escape_threshold);
  F x[V], y[V], m[V];
  const auto load = [&] {
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) x[v] = W::load(LANES(x)), y[v] = W::load(LANES(y)), m[v] = W::load(LANES(largest_m));
  };
  load();
  for (;; ++r.window) {
#pragma GCC unroll 16
    for (int k = 0; k < window_steps; ++k) {
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const F xx = W::mul(x[v], x[v]), yy = W::mul(y[v], y[v]);
        const F mk = W::add(xx, yy);
        W::store(LANES(m[k]), mk);
        m[v] = W::keep_larger(mk, m[v]);  // a NaN m keeps the largest so far
        const F t = W::add(W::sub(xx, yy), W::load(LANES(cr)));
        const F p = W::mul(x[v], y[v]);
        y[v] = W::add(W::add(p, p), W::load(LANES(ci)));  // p + p is p * 2, exactly
        x[v] = W::rounded_to_float(t);
      }
    }
    F any_m = m[0];
#pragma GCC unroll 8
    for (int v = 1; v < V; ++v) any_m = W::largest_of(any_m, m[v]);
    const bool escaped = W::any_above(any_m, threshold);
    uint32_t repeated = 0;
    if ((r.window + 1) % windows_per_cycle_check == 0) {
      const I now = W::splat_bits(r.window);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const I bx = W::bits_of(x[v]), by = W::bits_of(y[v]);
        const I sx = W::load(LANES(saved_x)), sy = W::load(LANES(saved_y));
        const I rx = W::load(LANES(recent_x)), ry = W::load(LANES(recent_y));
        // the state of an earlier save, or of the check before
        repeated |= (W::both_equal(bx, sx, by, sy) | W::both_equal(bx, rx, by, ry)) << (v * lanes);
        // Saves after windows first, first + 1, first + 3, first + 7, ...
        const I save_at = W::load(LANES(save_at)), first = W::load(LANES(first));
        // (an empty lane, whose first window never comes, keeps bits its state 0 never matches)
        const I running = W::not_greater(first, now);
        W::store(LANES(recent_x), W::where(running, bx, rx));
        W::store(LANES(recent_y), W::where(running, by, ry));
        const I save = W::not_greater(save_at, now);
        W::store(LANES(saved_x), W::where(save, bx, sx));
        W::store(LANES(saved_y), W::where(save, by, sy));
        const I doubled = W::sub(W::add(now, now), W::sub(first, W::splat_bits(1)));
        W::store(LANES(save_at), W::where(save, doubled, save_at));
      }
    }
    if (!escaped && !repeated && r.window != r.budget_window) continue;
    uint32_t resolve = repeated;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      W::store(LANES(x), x[v]), W::store(LANES(y), y[v]), W::store(LANES(largest_m), m[v]);
      resolve |= W::above(m[v], threshold) << (v * lanes);
    }
    r.resolve_lanes(resolve);
    if (r.live == 0) return;
    load();
  }
#undef LANES
}

}  // namespace
