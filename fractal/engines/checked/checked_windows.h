// cplane's checked row engines' driver, written once over a vector type W that
// each engine file defines for its instruction set. Every band it writes is
// escape_band's, provided W's step is exact (each engine file proves its own):
//   W::lanes; W::F (doubles), W::I (64-bit integers of the same lanes);
//   W::Constants, built once per call of the loop;
//   load and store of F from and to double*, of I from and to int64_t*;
//   widen(const float*): lanes floats as doubles (16-byte aligned);
//   add(I, I); splat_bits(int64_t);
//   is_zero(I), greater(I, I), both(I, I), either(I, I), and_not(a, b) = b without a:
//     masks of all ones or all zeros per lane;
//   both_equal(x, sx, y, sy): the mask where x and sx, y and sy have the same bits;
//   where(I mask, F yes, F no), lane by lane; lane_bits(mask): one bit per lane;
//   store_mask(int64_t*, mask): a step's escaped mask, all ones or zeros a lane;
//   W::State, an iterate z with the products the step reuses, holding at least
//     x and y, and state_of(k, x, y), which forms it from x (a float value) and y;
//   first_bound(k, z, cr): the bound of t's error for any z (a first iteration);
//   window_bound(k, cr): that bound for every z of modulus squared, as the
//     escape test rounds it, at most 4 + 2^-48: every live lane after an
//     iteration that did not escape;
//   step<ci_kind>(k, z, cr, ci, bound, live, exact_lanes, fallbacks): one
//     checked iteration, returning the next State as `z` and the mask
//     `escaped`, right in the lanes of the bit mask `live`, the only ones
//     that may fall back; ci_kind tells what the row's constants allow (CiKind
//     below); escaped_lanes(result): its escaped lanes as bits, right in the
//     live lanes.
// Each point's first iteration is done for blocks of points before a lane is
// given one, so that points escaping at once (or a budget of 1) never take a
// lane. Then lanes run in windows of window_steps iterations with the counts
// kept in memory: each step records only which live lanes escaped; at the end
// of a window the lanes that escaped get the count at which they did, and the
// others advance by the window, up to the budget. A lane that reaches its
// budget inside a window runs to the window's end, and an escape after its
// budget does not count (its count is the budget either way).
// Internal linkage, as in band_scale.h.
#pragma once

#include <cmath>
#include <cstdint>

#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/rhythm.h"
#include "fractal/engines/row_inputs.h"

namespace {

// What a row's constants allow the step to assume about y:
//  - ci_large: every ci is at least 2^-25 in magnitude, so beside every y' of
//    a lane that does not escape (|y'| <= 2) ci lies on a grid of twice the
//    spacing of doubles there (see checked_engine_avx2.cpp), and y is not tiny;
//  - ci_nonzero: no ci is 0, so every y of an orbit is 0 or at least 2^-228 in
//    magnitude (see checked_engine_avx2.cpp);
//  - ci_some_zero: y may come arbitrarily near 0;
//  - ci_all_zero: every ci is 0 (the real axis, or a Julia set of a real c):
//    y may come near 0, and y' needs no addition.
enum class CiKind { large, nonzero, some_zero, all_zero };

// Per lane the iterate, the count and whether the lane is done, stored between
// calls of the vector loop; the constant and the bound of t's error it gives,
// which the loop reads from here at every step rather than holding them in
// registers; and the cycle detection's saved state.
template <class W, int V>
struct alignas(32) CheckedLanes {
  static constexpr int lanes = W::lanes;
  static constexpr int n = V * lanes;
  double x[n], y[n];
  double cr[n], ci[n], t_bound[n];
  double saved_x[n], saved_y[n];
  double recent_x[n], recent_y[n];
  int64_t next_save[n];
  int64_t i[n];
  int64_t done[n];  // -1 when the lane's point has ended or the lane is empty
  int point[n];
};

// Keeps the compiler from holding a value read through p in a register across
// this point: the loop reads a lane's constant from memory at every step, which
// costs a load port instead of a register per vector.
template <class T>
inline __attribute__((always_inline)) const T* reread(const T* p) {
  asm("" : "+r"(p));
  return p;
}

// Iterates every vector in windows until at least `target` lanes are done
// (ended or empty); a done lane keeps its count.
template <class W, int V, CiKind ci_kind>
void iterate_checked_windows_until_done(CheckedLanes<W, V>& s, int16_t n, int target) {
  using F = typename W::F;
  using I = typename W::I;
  constexpr int lanes = W::lanes;
#define LANES(f) (&s.f[v * lanes])
  const typename W::Constants k;
  typename W::State z[V];
  int live[V];
  int done_lanes = 0;
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    z[v] = W::state_of(k, W::load(LANES(x)), W::load(LANES(y)));
    live[v] = 0;
    for (int j = 0; j < lanes; ++j) live[v] |= (s.done[v * lanes + j] == 0) << j;
    done_lanes += lanes - __builtin_popcount(live[v]);
  }
  int fallbacks = 0, exact_lanes = 0;
  int checks = 0;
  const I steps_of_window = W::splat_bits(window_steps);
  const I last_count = W::splat_bits(n - 1);
  while (done_lanes < target) {
    int escaped_at[window_steps][V];
#pragma GCC unroll 8
    for (int u = 0; u < window_steps; ++u) {
      const CheckedLanes<W, V>* c = reread(&s);
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        const F cr = W::load(&c->cr[v * lanes]), ci = W::load(&c->ci[v * lanes]);
        const F bound = W::load(&c->t_bound[v * lanes]);
        const auto r = W::template step<ci_kind>(k, z[v], cr, ci, bound, live[v], exact_lanes, fallbacks);
        z[v] = r.z;
        escaped_at[u][v] = W::escaped_lanes(r) & live[v];
        live[v] &= ~escaped_at[u][v];
      }
    }
    const bool cycle_check = ++checks % windows_per_cycle_check == 0;
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) {
      int escaped_now = 0;
      for (int u = 0; u < window_steps; ++u) escaped_now |= escaped_at[u][v];
      // The lanes that did not escape advance by the window, to the budget.
      const I running = W::is_zero(W::load(LANES(done)));
      const I advanced = W::add(W::load(LANES(i)), W::both(running, steps_of_window));
      W::store(LANES(i), advanced);
      const int at_budget = W::lane_bits(W::greater(advanced, last_count)) & live[v];
      if (__builtin_expect((escaped_now | at_budget) != 0, 0)) {
        for (int j = 0; j < lanes; ++j) {
          const int lane = v * lanes + j;
          const int bit = 1 << j;
          if (!((escaped_now | at_budget) & bit)) continue;
          int64_t count = s.i[lane];
          if (escaped_now & bit) {
            count -= window_steps;
            for (int u = 0; !(escaped_at[u][v] & bit); ++u) ++count;
          }
          s.i[lane] = count < n ? count : n;
          s.done[lane] = -1;
          live[v] &= ~bit;
          ++done_lanes;
        }
      }
      if (cycle_check) {
        const F sx = W::load(LANES(saved_x)), sy = W::load(LANES(saved_y));
        const I ns = W::load(LANES(next_save)), count = W::load(LANES(i));
        const I active = W::is_zero(W::load(LANES(done)));
        const F rx = W::load(LANES(recent_x)), ry = W::load(LANES(recent_y));
        const I cycle = W::both(active, W::either(W::both_equal(z[v].x, sx, z[v].y, sy),
                                                  W::both_equal(z[v].x, rx, z[v].y, ry)));
        W::store(LANES(recent_x), z[v].x);
        W::store(LANES(recent_y), z[v].y);
        const I save = W::and_not(W::greater(ns, count), active);
        W::store(LANES(saved_x), W::where(save, z[v].x, sx));
        W::store(LANES(saved_y), W::where(save, z[v].y, sy));
        W::store(LANES(next_save), W::add(ns, W::both(ns, save)));
        const int cycles = W::lane_bits(cycle);
        if (cycles) {
          for (int j = 0; j < lanes; ++j)
            if (cycles & (1 << j)) {
              s.i[v * lanes + j] = n;  // the state repeats: the orbit never escapes
              s.done[v * lanes + j] = -1;
              ++done_lanes;
            }
          live[v] &= ~cycles;
        }
      }
    }
  }
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    W::store(LANES(x), z[v].x), W::store(LANES(y), z[v].y);
  }
#undef LANES
}

// Each point's first iteration, for a block of the row's points at a time:
// computed from the single-precision inputs by the same checked step, before a
// lane is given the point.
template <class W>
class FirstIterations {
 public:
  static constexpr int block = 64;
  static constexpr int lanes = W::lanes;
  static_assert(block % lanes == 0);

  explicit FirstIterations(const RowInputs& row) : row_(row) {}

  // Point k's first iterate and whether it escapes; k ascending.
  void at(int k, double& x, double& y, bool& escaped) {
    if (k >= first_ + block || k < first_) compute(k - k % block);
    const int j = k - first_;
    x = x_[j], y = y_[j], escaped = escaped_[j] != 0;
  }

 private:
  void compute(int first) {
    using F = typename W::F;
    const typename W::Constants k;
    first_ = first;
    const int count = row_.count - first < block ? row_.count - first : block;
    alignas(32) float zr[block], zi[block], cr[block], ci[block];
    for (int j = 0; j < count; ++j)
      zr[j] = row_.zr[first + j], zi[j] = row_.zi[first + j], cr[j] = row_.cr[first + j], ci[j] = row_.ci[first + j];
    for (int j = count; j < block; ++j) zr[j] = zi[j] = cr[j] = ci[j] = 0;
    int fallbacks = 0, exact_lanes = 0;
    for (int j = 0; j < count; j += lanes) {
      const auto z = W::state_of(k, W::widen(&zr[j]), W::widen(&zi[j]));
      const F vcr = W::widen(&cr[j]), vci = W::widen(&ci[j]);
      const int live = count - j >= lanes ? (1 << lanes) - 1 : (1 << (count - j)) - 1;
      // (y is a float here: 0 or at least 2^-149 in magnitude)
      const auto r = W::template step<CiKind::nonzero>(k, z, vcr, vci, W::first_bound(k, z, vcr), live,
                                                       exact_lanes, fallbacks);
      W::store(&x_[j], r.z.x);
      W::store(&y_[j], r.z.y);
      W::store_mask(&escaped_[j], r.escaped);
    }
  }

  const RowInputs& row_;
  int first_ = -block;
  alignas(32) double x_[block];
  alignas(32) double y_[block];
  alignas(32) int64_t escaped_[block];
};

// The windowed loop as run_checked_row takes it.
template <class W, int V>
struct CheckedWindows {
  static void iterate(CheckedLanes<W, V>& s, int16_t n, int target, CiKind ci_kind) {
    switch (ci_kind) {
      case CiKind::large: return iterate_checked_windows_until_done<W, V, CiKind::large>(s, n, target);
#if defined(__wasm__)
      // (the general loop: the page's modules, which it transfers, hold one loop fewer)
      case CiKind::nonzero: return iterate_checked_windows_until_done<W, V, CiKind::some_zero>(s, n, target);
#else
      case CiKind::nonzero: return iterate_checked_windows_until_done<W, V, CiKind::nonzero>(s, n, target);
#endif
      case CiKind::some_zero: return iterate_checked_windows_until_done<W, V, CiKind::some_zero>(s, n, target);
      case CiKind::all_zero: return iterate_checked_windows_until_done<W, V, CiKind::all_zero>(s, n, target);
    }
  }
};

// The kind the windows' step of the engines' tests takes for four lanes'
// constants: large where every ci is a float beside every y' of the tests
// (|y'| <= 10), all_zero where every ci is 0, else the general kind.
inline CiKind ci_kind_of_test_lanes(const double* ci) {
  bool zero = true, large = true;
  for (int j = 0; j < 4; ++j) {
    zero &= ci[j] == 0;
    large &= static_cast<float>(ci[j]) == ci[j] && std::fabs(ci[j]) >= 0x1p-20;
  }
  return zero ? CiKind::all_zero : large ? CiKind::large : CiKind::some_zero;
}

inline CiKind ci_kind_of(const RowInputs& row) {
  int zeros = 0, large = 0;
  for (int p = 0; p < row.count; ++p) zeros += row.ci[p] == 0, large += std::fabs(row.ci[p]) >= 0x1p-25f;
  if (large == row.count) return CiKind::large;
  return zeros == 0 ? CiKind::nonzero : zeros == row.count ? CiKind::all_zero : CiKind::some_zero;
}

// A row through V vectors of W: Loop::iterate(s, n, target, ci_kind) iterates
// the lanes until at least `target` are done.
template <class W, int V, class Loop = CheckedWindows<W, V>>
void run_checked_row(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.iterations);
  constexpr int lanes = W::lanes;
  constexpr int total = V * lanes;
  constexpr int batch = refill_batch(total);
  const typename W::Constants k;
  CheckedLanes<W, V> s;
  FirstIterations<W> first(row);
  const CiKind ci_kind = ci_kind_of(row);
  int next = 0;
  int live = 0;
  // Gives lane j the row's next point that neither escapes nor ends its budget
  // at the first iteration, from its first iterate, and bands the others on the
  // way; leaves the lane empty (at 0 with c = 0, where every check passes and
  // nothing escapes) when none is left.
  auto fill_lane = [&](int j) {
    while (next < row.count) {
      const int p = next++;
      double x, y;
      bool escaped;
      first.at(p, x, y, escaped);
      if (escaped || row.iterations == 1) {
        bands[p] = scaled_band(scale, escaped ? 0 : 1);
        continue;
      }
      s.x[j] = x, s.y[j] = y;
      s.cr[j] = row.cr[p], s.ci[j] = row.ci[p];
      s.saved_x[j] = x, s.saved_y[j] = y;
      s.recent_x[j] = x, s.recent_y[j] = y;
      s.next_save[j] = 2;
      s.i[j] = 1;
      s.done[j] = 0;
      s.point[j] = p;
      ++live;
      return;
    }
    s.x[j] = s.y[j] = s.cr[j] = s.ci[j] = s.saved_x[j] = s.saved_y[j] = s.recent_x[j] = s.recent_y[j] = 0;
    s.i[j] = s.next_save[j] = 0;
    s.done[j] = -1;
    s.point[j] = -1;
  };
  auto set_bounds = [&] {
    for (int v = 0; v < V; ++v) W::store(&s.t_bound[v * lanes], W::window_bound(k, W::load(&s.cr[v * lanes])));
  };
  for (int j = 0; j < total; ++j) fill_lane(j);
  set_bounds();
  while (live > 0) {
    const int wanted = next < row.count ? (batch < live ? batch : live) : live;
    Loop::iterate(s, row.iterations, total - live + wanted, ci_kind);
    for (int j = 0; j < total; ++j) {
      if (!s.done[j] || s.point[j] < 0) continue;
      bands[s.point[j]] = scaled_band(scale, static_cast<int16_t>(s.i[j]));
      --live;
      fill_lane(j);
    }
    set_bounds();
  }
}

}  // namespace
