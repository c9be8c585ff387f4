// cplane's real-path row engine in portable C++, for builds without AVX2 or
// without the x87 format: eight lanes of doubles, each iteration computed and
// checked as checked_double_step.h proves, and a lane whose check fails doing
// that iteration in the extended type, as the kernel does. Cycles are looked
// for every 16 iterations, as in the AVX2 engine.
#if defined(CPLANE_ARITH_EXTENDED)
#include "common/arith.h"
#include "fractal/engines/checked/checked_double_fallback.h"
#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/real_lanes.h"
#include "fractal/engines/lanes/rhythm.h"
#include "fractal/engines/lanes/vector_lanes.h"
#include "fractal/engines/portable_engines.h"

namespace {

constexpr int vectors = 2;
constexpr int total = vectors * real_lanes_per_vector;

// A lane's state after one iteration.
struct LaneState {
  double x, y, xx, yy;
  bool escaped;
};

// The iteration where the quick check proved everything; false where it did not.
inline bool quick_result(const checked_double::Step& r, LaneState& out) {
  if (!(r.t_sure && r.y_sure && r.operands)) return false;
  const double xx = r.t * r.t, yy = r.y * r.y;
  if (!checked_double::escape_decided(xx + yy)) return false;
  out = {r.t, r.y, xx, yy, checked_double::escapes(xx + yy)};
  return true;
}

// The iteration where the quick check left something unproven: y' by the
// exact emulation where only it was unsure, else the extended type.
// exact_lanes and fallbacks count the two.
[[gnu::noinline]] LaneState unsure_result(double x, double y, double cr, double ci, const checked_double::Step& r,
                                          int& exact_lanes, int& fallbacks) {
  double ny = r.y;
  if (r.t_sure && r.operands && !r.y_sure) {
    ++exact_lanes;
    if (checked_double::exact_y(ci, r.p, r.pe, ny)) {
      const double xx = r.t * r.t, yy = ny * ny;
      if (checked_double::escape_decided(xx + yy)) return {r.t, ny, xx, yy, checked_double::escapes(xx + yy)};
    }
  }
  ++fallbacks;
  float t;
  const bool escaped = extended_step(x, y, cr, ci, t, ny);
  const double nx = t;
  return {nx, ny, nx * nx, ny * ny, escaped};
}

void iterate_until_done(RealLanes<vectors>& s, int16_t n, int target) {
  int checks = 0;
  int exact_lanes = 0, fallbacks = 0;
  for (;;) {
    for (int u = 0; u < window_steps; ++u) {
      checked_double::Step r[total];
      for (int j = 0; j < total; ++j)
        r[j] = checked_double::step(s.x[j], s.y[j], s.xx[j], s.yy[j], s.cr[j], s.ci[j]);
      for (int j = 0; j < total; ++j) {
        if (s.done[j]) continue;
        LaneState next;
        if (!quick_result(r[j], next)) [[unlikely]]
          next = unsure_result(s.x[j], s.y[j], s.cr[j], s.ci[j], r[j], exact_lanes, fallbacks);
        s.x[j] = next.x, s.y[j] = next.y, s.xx[j] = next.xx, s.yy[j] = next.yy;
        if (next.escaped || ++s.i[j] == n) s.done[j] = -1;
      }
    }
    const bool cycle_check = ++checks % windows_per_cycle_check == 0;
    int done = 0;
    for (int j = 0; j < total; ++j) {
      if (cycle_check && !s.done[j]) {
        if (checked_double::bits(s.x[j]) == checked_double::bits(s.saved_x[j]) &&
            checked_double::bits(s.y[j]) == checked_double::bits(s.saved_y[j])) {
          s.i[j] = n;  // the state repeats: the orbit never escapes
          s.done[j] = -1;
        } else if (s.i[j] >= s.next_save[j]) {
          s.saved_x[j] = s.x[j];
          s.saved_y[j] = s.y[j];
          s.next_save[j] *= 2;
        }
      }
      done += s.done[j] != 0;
    }
    if (done >= target) return;
  }
}

}  // namespace

void checked_portable_row(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.iterations);
  RealLanes<vectors> s;
  run_vector_lanes<total>(
      s, row.count, scale, bands, [&](int j, int k) { start_lane(s, j, row, k); },
      [&](int target) { iterate_until_done(s, row.iterations, target); });
}

void checked_portable_steps(const double* x, const double* y, const double* cr, const double* ci, float* t, double* ny,
                          bool* escaped, int& fallbacks, int& exact_lanes) {
  for (int k = 0; k < 4; ++k) {
    const checked_double::Step r = checked_double::step(x[k], y[k], x[k] * x[k], y[k] * y[k], cr[k], ci[k]);
    LaneState next;
    if (!quick_result(r, next)) next = unsure_result(x[k], y[k], cr[k], ci[k], r, exact_lanes, fallbacks);
    t[k] = static_cast<float>(next.x);
    ny[k] = next.y;
    escaped[k] = next.escaped;
  }
}
#endif
