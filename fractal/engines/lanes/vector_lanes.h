// The lane bookkeeping of cplane's portable checked engine (the vector checked
// engines keep theirs in checked_windows.h). A Lanes record holds, per lane, the
// arrays x, y, xx, yy, cr, ci, saved_x, saved_y, next_save, i (the count), done
// (-1 once the lane's point has ended, or the lane is empty) and point (the
// column the lane computes, -1 for none). When a lane's point ends its band is
// written and the row's next point takes the lane, so no lane idles while points
// remain. Lanes are refilled in batches of a quarter of them (at least one):
// leaving the vector loop costs more than a few lanes idling for a few iterations.
#pragma once

#include <cstdint>

#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/rhythm.h"

// start_lane(j, k) puts the row's point k into lane j; iterate_lanes(target)
// iterates every lane until at least `target` lanes are done.
template <int total, class Lanes, class StartLane, class IterateLanes>
inline void run_vector_lanes(Lanes& s, int count, BandScale scale, uint8_t* bands, StartLane start_lane,
                             IterateLanes iterate_lanes) {
  constexpr int batch = refill_batch(total);
  int next = 0;
  int live = 0;
  for (int j = 0; j < total; ++j) {
    if (next < count) {
      start_lane(j, next++);
      ++live;
    } else {
      s.x[j] = s.y[j] = s.xx[j] = s.yy[j] = s.cr[j] = s.ci[j] = s.saved_x[j] = s.saved_y[j] = 0;
      s.i[j] = s.next_save[j] = 0;
      s.done[j] = -1;
      s.point[j] = -1;
    }
  }
  while (live > 0) {
    const int remaining = count - next;
    const int wanted = remaining > 0 ? (batch < live ? batch : live) : live;
    iterate_lanes(total - live + wanted);
    for (int j = 0; j < total; ++j) {
      if (!s.done[j] || s.point[j] < 0) continue;
      bands[s.point[j]] = scaled_band(scale, static_cast<int16_t>(s.i[j]));
      if (next < count) {
        start_lane(j, next++);
      } else {
        s.point[j] = -1;
        --live;
      }
    }
  }
}
