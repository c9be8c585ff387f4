// Runs a row's points through K independent lanes of a scalar kernel: each
// step advances every lane by one iteration, and a lane whose point has ended
// takes the row's next point, so no lane idles while points remain. Several
// points in flight hide the latency of each point's dependent chain.
//
// A Kernel provides: struct State; void start(State&, const RowInputs&, int k);
// bool step(State&) (one iteration; true when the point has ended) and
// int16_t count(const State&).
#pragma once

#include <cstdint>

#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/row_inputs.h"
#include "fractal/escape_band.h"

template <class Kernel, int K>
void run_scalar_lanes(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.iterations);
  typename Kernel::State lane[K];
  int point[K];
  int next = 0;
  int live = 0;
  for (int j = 0; j < K && next < row.count; ++j, ++next, ++live) {
    Kernel::start(lane[j], row, next);
    point[j] = next;
  }
  // Lanes 0 .. live-1 hold points; an ended lane is refilled or swapped with
  // the last live lane, so the live lanes stay packed.
  while (live == K) {
    bool ended[K];
#pragma GCC unroll 8
    for (int j = 0; j < K; ++j) ended[j] = Kernel::step(lane[j]);
    for (int j = 0; j < K; ++j) {
      if (!ended[j]) continue;
      bands[point[j]] = scaled_band(scale, Kernel::count(lane[j]));
      if (next < row.count) {
        Kernel::start(lane[j], row, next);
        point[j] = next++;
      } else {
        point[j] = -1;
      }
    }
    if (next >= row.count) {
      int packed = 0;
      for (int j = 0; j < K; ++j)
        if (point[j] >= 0) {
          lane[packed] = lane[j];
          point[packed++] = point[j];
        }
      live = packed;
      if (live < K) break;
    }
  }
  // The last few points, one lane at a time.
  for (int j = 0; j < live; ++j) {
    while (!Kernel::step(lane[j])) {
    }
    bands[point[j]] = scaled_band(scale, Kernel::count(lane[j]));
  }
}

// The same kernel one point after the other: no lane bookkeeping, for where
// the kernel's own chain is short enough (fixed point on scalar registers).
template <class Kernel>
void run_points(const RowInputs& row, uint8_t* bands) {
  for (int k = 0; k < row.count; ++k) {
    int16_t count = 0;
    if (row.iterations > 0) {
      typename Kernel::State s;
      Kernel::start(s, row, k);
      while (!Kernel::step(s)) {
      }
      count = Kernel::count(s);
    }
    bands[k] = static_cast<uint8_t>(band_of_count(count, row.iterations));
  }
}
