// Rows of points where orbits take long to decide: near the boundaries of the
// main cardioid and of the period-2 disc, where interior orbits settle slowly
// into cycles of many periods and exterior ones linger before they escape, on
// Julia sets of such constants, and on lines where one coordinate of the state
// stays exactly the same while the other moves. These are the points where a
// cycle check that compares too little, an escape test one step off or a
// missing rounding changes a band.
#pragma once

#include <cmath>
#include <complex>

#include "common/types.h"
#include "engine_cases.h"

namespace slow_orbits {

using Point = std::complex<double>;

// A point at multiplier mu = (1 + eps) e^(2 pi i turn) of the cardioid's fixed
// point: on its boundary for eps = 0, inside below, outside above; turn p/q is
// where the bulb of period q is attached.
inline Point cardioid(double turn, double eps) {
  const Point mu = (1 + eps) * std::polar(1.0, 2 * M_PI * turn);
  return mu / 2.0 - mu * mu / 4.0;
}
// The same for the period-2 disc, |c + 1| = 1/4; turn p/q attaches period 2q.
inline Point disc(double turn, double eps) { return -1.0 + (1 + eps) * std::polar(1.0, 2 * M_PI * turn) / 4.0; }

// `count` points evenly spaced from `from` to `to` in the pair the plane
// varies; the other pair is `fixed` (z0 on the Mandelbrot plane, c on the
// Julia plane).
struct SlowRow {
  const char* what;
  PlaneKind plane;
  Point fixed, from, to;
  int16_t n;
  int count;
};

inline const SlowRow slow_rows[] = {
    // The cusp: along the real axis across 0.25 (y stays 0 while x creeps
    // through the bottleneck), across the thin outside wedge beyond it, and
    // along the boundary beside it.
    {"cusp, real axis", plane_mandelbrot, 0, {0.24995, 0}, {0.25005, 0}, 32767, 48},
    {"cusp, across the wedge", plane_mandelbrot, 0, {0.2501, -4e-6}, {0.2501, 4e-6}, 32767, 48},
    {"cusp, beside the boundary", plane_mandelbrot, 0, cardioid(-0.003, 2e-7), cardioid(0.003, 2e-7), 32767, 48},
    // Across the cardioid's boundary beside the turns where bulbs of period
    // 3, 5 and 7 attach, and at a turn no bulb attaches to.
    {"cardioid beside 1/3", plane_mandelbrot, 0, cardioid(1.0 / 3 + 2e-3, -1e-3), cardioid(1.0 / 3 + 2e-3, 1e-3), 32767, 48},
    {"cardioid along 1/3", plane_mandelbrot, 0, cardioid(1.0 / 3 - 0.01, 1e-4), cardioid(1.0 / 3 + 0.01, 1e-4), 32767, 48},
    {"cardioid beside 2/5", plane_mandelbrot, 0, cardioid(0.4 - 2e-3, -1e-3), cardioid(0.4 - 2e-3, 1e-3), 32767, 48},
    {"cardioid beside 1/7", plane_mandelbrot, 0, cardioid(1.0 / 7 + 1e-3, -1e-3), cardioid(1.0 / 7 + 1e-3, 1e-3), 8192, 48},
    {"cardioid at 0.381966", plane_mandelbrot, 0, cardioid(0.381966, -2e-3), cardioid(0.381966, 2e-3), 4096, 48},
    // The neck at -0.75 between the cardioid and the period-2 disc.
    {"neck, across", plane_mandelbrot, 0, {-0.75, -1e-3}, {-0.75, 1e-3}, 32767, 48},
    {"neck, beside", plane_mandelbrot, 0, cardioid(0.497, -1e-3), cardioid(0.497, 1e-3), 32767, 48},
    // Across the period-2 disc's boundary beside -1 + 0.25i and -1 - 0.25i
    // (period 8), -1.25 (period 4) and where period 6 attaches.
    {"disc beside -1 + 0.25i", plane_mandelbrot, 0, disc(0.253, -2e-3), disc(0.253, 2e-3), 32767, 48},
    {"disc beside -1 - 0.25i", plane_mandelbrot, 0, disc(0.747, -2e-3), disc(0.747, 2e-3), 32767, 48},
    {"disc beside -1.25", plane_mandelbrot, 0, disc(0.502, -2e-3), disc(0.502, 2e-3), 32767, 48},
    {"disc beside 1/3", plane_mandelbrot, 0, disc(1.0 / 3 + 2e-3, -2e-3), disc(1.0 / 3 + 2e-3, 2e-3), 8192, 48},
    // Julia sets of constants just inside and just outside those boundaries.
    {"Julia, inside the cusp", plane_julia, {0.2499, 0}, {-0.9, 0.05}, {0.9, -0.04}, 32767, 48},
    {"Julia, outside the cusp", plane_julia, {0.25001, 0}, {-0.9, 0.05}, {0.9, -0.04}, 32767, 48},
    {"Julia, cardioid at 1/3", plane_julia, cardioid(1.0 / 3, -1e-3), {-1.1, 0.3}, {1.1, -0.25}, 32767, 48},
    {"Julia, neck", plane_julia, {-0.75, 1e-3}, {-1.3, 0.02}, {1.3, -0.03}, 32767, 48},
    {"Julia, disc at -1 + 0.25i", plane_julia, disc(0.25, -1e-3), {-1.4, 0.1}, {1.4, -0.12}, 32767, 48},
    {"Julia, disc at -1.25", plane_julia, disc(0.5, 1e-4), {-1.5, 0.03}, {1.5, -0.02}, 4096, 48},
    // x stays exactly 2 while y, far below it, grows fourfold an iteration
    // until the point escapes (from the tip itself, where m is exactly 4, it
    // never does); x stays 0.5 for an iteration while y moves; y stays 0
    // while x moves. A cycle check of one coordinate ends such points as
    // cycles.
    {"the tip, just off the axis", plane_mandelbrot, 0, {-2, 0}, {-2, 4e-30}, 4096, 48},
    {"Julia of the tip, x held at 2", plane_julia, {-2, 0}, {2, -1e-20}, {2, 1e-20}, 4096, 49},
    {"Mandelbrot from x = 0.5", plane_mandelbrot, {0.5, 0}, {0.25, -1.5}, {0.25, 1.5}, 1024, 48},
    {"real axis beyond the tip", plane_mandelbrot, 0, {-2.0001, 0}, {-2.5, 0}, 32767, 48},
    // Fixed point far out, where the state wraps: x held by the wrap while y
    // moves (16.015625^2 + 15.51538... wraps back to 16.015625), and the real
    // axis, where y stays 0.
    {"fixed point, x held by the wrap", plane_mandelbrot, {16.015625, 0}, {15.515380859375, -0.01},
     {15.515380859375, 0.01}, 4096, 48},
    {"fixed point, real axis far out", plane_mandelbrot, 0, {16.5, 0}, {40, 0}, 4096, 48},
    // The escape test at its boundary, with a budget of 32 so that each count
    // is its own band, and steps of a few ulps around: m exactly 4 at the tip;
    // m = 4 + 2^-22 at c = 2 + 2^-11 i, which cplane-sw rounds to 4.0 and does
    // not escape; and from z0 = 2^-20 + 2^-21 i, where y = 2^-11 + 2^-40 puts
    // m one double above that, which cplane-sw rounds up and escapes.
    {"escape boundary at the tip", plane_mandelbrot, 0, {-2 - 0x1p-20, 0}, {-2 + 0x1p-20, 0}, 32, 17},
    {"escape boundary at 4 + 2^-22", plane_mandelbrot, 0, {2, 0x1p-11 - 0x1p-31}, {2, 0x1p-11 + 0x1p-31}, 32, 17},
    {"escape boundary above 4 + 2^-22", plane_mandelbrot, {0x1p-20, 0x1p-21}, {2, 0x1p-11 - 0x1p-31},
     {2, 0x1p-11 + 0x1p-31}, 32, 17},
};

inline PointRow points_of(const SlowRow& r, ArithPath path) {
  PointRow row;
  row.n = r.n;
  row.path = path;
  for (int k = 0; k < r.count; ++k) {
    const Point p = r.from + (r.to - r.from) * (k / double(r.count - 1));
    const float h = static_cast<float>(p.real()), v = static_cast<float>(p.imag());
    const float fr = static_cast<float>(r.fixed.real()), fi = static_cast<float>(r.fixed.imag());
    if (r.plane == plane_julia)
      row.add(h, v, fr, fi);
    else
      row.add(fr, fi, h, v);
  }
  return row;
}

}  // namespace slow_orbits
