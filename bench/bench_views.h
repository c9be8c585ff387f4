// The 640 x 480 views the benchmarks measure, as data, and their view tasks as
// the program derives them (the same step, aspect and centre).
#pragma once

#include <cstdint>

#include "common/arith.h"
#include "common/types.h"
#include "fractal/render_view.h"

struct BenchView {
  const char* name;
  PlaneKind plane;
  float hc, vc, range;  // the centre and the horizontal range
  float jr, ji;         // Julia: the constant c
  int16_t n;            // the budget
};

// Views where most orbits neither escape soon nor repeat exactly, so cycle
// detection saves nothing and every iteration is paid for.
inline constexpr BenchView unsettled_views[] = {
    {"cusp", plane_mandelbrot, 0.2501f, 0.0f, 0.0002f, 0.0f, 0.0f, 32767},         // next to the cusp at 1/4
    {"boundary", plane_mandelbrot, -0.7453f, 0.1127f, 0.0001f, 0.0f, 0.0f, 32767},  // a boundary zoom
    // c just past the cusp: an orbit passes the narrow gate near z = 1/2 in
    // about pi / sqrt(c - 1/4), some 3000 iterations, before it escapes.
    {"julia-parabolic", plane_julia, 0.0f, 0.0f, 3.0f, 0.250001f, 0.0f, 32767},
};

inline ViewTask task_of(const BenchView& v, char arith_switch) {
  ViewTask t{};
  t.plane = v.plane;
  t.hc = v.hc, t.vc = v.vc;
  t.fixed_r = v.plane == plane_julia ? v.jr : 0.0f;
  t.fixed_i = v.plane == plane_julia ? v.ji : 0.0f;
  t.width = 640, t.height = 480;
  t.step = static_cast<float>(widen(static_cast<double>(v.range)) / t.width);
  t.aspect = static_cast<float>(widen(t.width) * 0.8 / t.height);
  t.centre_col = t.width / 2, t.centre_row = t.height / 2;
  t.iterations = v.n;
  t.arith_switch = arith_switch;
  return t;
}
