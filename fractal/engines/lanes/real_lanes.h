// The lanes of cplane's portable checked engine: groups of four
// doubles, V groups, laid out for run_vector_lanes. x holds the stored float x,
// y the double y; xx and yy their squares for the next step. Internal linkage,
// as in band_scale.h: each engine file keeps its own copy.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"

namespace {

constexpr int real_lanes_per_vector = 4;

template <int V>
struct alignas(32) RealLanes {
  static constexpr int n = V * real_lanes_per_vector;
  double x[n], y[n], xx[n], yy[n];
  double cr[n], ci[n];
  double saved_x[n], saved_y[n];
  int64_t next_save[n];
  int64_t i[n];
  int64_t done[n];  // -1 when the lane's point has ended or the lane is empty
  int point[n];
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
  s.done[j] = 0;
  s.point[j] = k;
}

}  // namespace
