// The bookkeeping of cplane-sw's real-path row engines, which run a row's points
// in lanes, in windows of `window_steps` iterations with no per-iteration bookkeeping
// (windows_engine_avx2.cpp's opening comment explains the scheme): the lanes'
// record, the first iteration of a point on scalars, the count of a lane from
// its window's record, and the filling and resolving of lanes. Each engine adds
// its vector loop over V vectors of Lanes lanes. Internal linkage, as in
// band_scale.h: an engine compiled for AVX2 shares no inline function with
// baseline code.
#pragma once

#include <cstdint>
#include <cstring>

#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/rhythm.h"
#include "fractal/engines/row_engine.h"

namespace {

constexpr double escape_threshold = 0x1.000001p2;

// Windows are numbered from 0 in a row. A lane's point starts with window
// `first` from its first iterate; at the start of window t its count, if it
// has not escaped, is 1 + (t - first) * window_steps.
template <int V, int Lanes>
struct alignas(32) SwLanes {
  static constexpr int n = V * Lanes;
  double x[n], y[n], cr[n], ci[n];
  double largest_m[n];              // of the point so far; 0 for an empty lane
  double m[window_steps][n];        // the window's m of each state it starts an iteration from
  int64_t saved_x[n], saved_y[n];   // the bits of a state at an earlier window's end
  int64_t recent_x[n], recent_y[n]; // the bits of the state at the cycle check before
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
template <int V, int Lanes>
int16_t count_of_window(const SwLanes<V, Lanes>& s, int j, int32_t i, int16_t n) {
  for (int k = 0; k <= window_steps; ++k, ++i) {
    const double m = k < window_steps ? s.m[k][j] : s.x[j] * s.x[j] + s.y[j] * s.y[j];
    if (m > escape_threshold) return static_cast<int16_t>(i - 1);
    if (i == n) return n;
  }
  return n;
}

template <int V, int Lanes>
struct SwRow {
  const RowInputs& row;
  BandScale scale;
  uint8_t* bands;
  SwLanes<V, Lanes> s;
  int next = 0;
  int live = 0;
  int32_t window = 0;
  int32_t budget_window = INT32_MAX;  // the first window within which a lane's budget ends

  // Gives lane j the row's next point whose first iteration neither escapes
  // nor ends the budget, from that iterate, starting with window `start`, and
  // bands the others on the way; leaves the lane empty (at 0 for ever, which
  // never escapes nor matches its saved or recent bits) when none is left.
  void fill_lane(int j, int32_t start) {
    s.largest_m[j] = 0;
    while (next < row.count) {
      const int k = next++;
      double x = row.zr[k], y = row.zi[k];
      if (escapes_after_step(x, y, row.cr[k], row.ci[k]) || row.iterations == 1) {
        bands[k] = scaled_band(scale, static_cast<int16_t>(row.iterations == 1 && x * x + y * y <= escape_threshold));
        continue;
      }
      s.x[j] = x;
      s.y[j] = y;
      s.cr[j] = row.cr[k];
      s.ci[j] = row.ci[k];
      s.saved_x[j] = s.recent_x[j] = bits_of_double(x);
      s.saved_y[j] = s.recent_y[j] = bits_of_double(y);
      s.first[j] = s.save_at[j] = start;
      s.last[j] = start + (row.iterations - 1 + window_steps - 1) / window_steps - 1;  // iterations - 1 left
      s.point[j] = k;
      ++live;
      if (s.last[j] < budget_window) budget_window = s.last[j];
      return;
    }
    s.x[j] = s.y[j] = s.cr[j] = s.ci[j] = 0;
    s.saved_x[j] = s.saved_y[j] = s.recent_x[j] = s.recent_y[j] = -1;
    s.first[j] = s.save_at[j] = s.last[j] = INT32_MAX;
    s.point[j] = -1;
  }

  // Resolves and refills the lanes of `resolve` (one bit per lane) after the
  // current window, and those whose budget ends within it.
  void resolve_lanes(uint32_t resolve) {
    if (window == budget_window) {
      budget_window = INT32_MAX;
      for (int j = 0; j < V * Lanes; ++j) {
        if (s.last[j] == window) resolve |= 1u << j;
        else if (s.last[j] < budget_window) budget_window = s.last[j];
      }
    }
    for (; resolve; resolve &= resolve - 1) {
      const int j = __builtin_ctz(resolve);
      const auto count_at_start = static_cast<int32_t>(1 + (window - s.first[j]) * window_steps);
      const int16_t c = count_of_window(s, j, count_at_start, row.iterations);
      bands[s.point[j]] = scaled_band(scale, c);
      --live;
      fill_lane(j, window + 1);
    }
  }
};

// The bands of a row: its lanes filled, then `run_windows` until every lane is empty.
template <int V, int Lanes, void (*run_windows)(SwRow<V, Lanes>&)>
void sw_windows_row(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  SwRow<V, Lanes> r{row, band_scale_of(row.iterations), bands, {}};
  for (int j = 0; j < V * Lanes; ++j) r.fill_lane(j, 0);
  if (r.live > 0) run_windows(r);
}

}  // namespace
