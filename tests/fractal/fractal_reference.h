// Plain restatements of the real-path kernel in each program's arithmetic, with
// the types written out instead of taken from the build's rule, so that a test
// in either build can say what cplane and what cplane-sw would count.
#pragma once

#include <cstdint>

// cplane: every operation in x87 extended precision; only the stores round
// (t to float, y to double); m compared unrounded.
inline int16_t extended_rule_count(float zr, float zi, float cr, float ci, int16_t n) {
  double x = zr, y = zi;
  int16_t i = 0;
  for (; i < n; ++i) {
    const long double lx = x, ly = y;
    const float t = static_cast<float>(lx * lx - ly * ly + static_cast<long double>(cr));
    y = static_cast<double>(lx * ly * 2.0L + static_cast<long double>(ci));
    x = t;
    const long double nx = x, ny = y;
    if (nx * nx + ny * ny > 4.0L) break;
  }
  return i;
}

// cplane-sw: every operation rounded to double; t rounded on to float; m rounded
// to float before the comparison. Points of the search stay far from overflow.
inline int16_t software_rule_count(float zr, float zi, float cr, float ci, int16_t n) {
  double x = zr, y = zi;
  int16_t i = 0;
  for (; i < n; ++i) {
    const double xx = x * x, yy = y * y;
    const double diff = xx - yy;
    const float t = static_cast<float>(diff + static_cast<double>(cr));
    const double xy = x * y;
    const double twice = xy * 2.0;
    y = twice + static_cast<double>(ci);
    x = t;
    const double sx = x * x, sy = y * y;
    const float m = static_cast<float>(sx + sy);
    if (m > 4.0) break;
  }
  return i;
}
