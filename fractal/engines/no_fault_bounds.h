// When a view's points cannot end the program: a floating-point overflow needs
// a start value of about 1.8e19 or more, a constant near 3.4e38, or (fixed
// point) a scaled value beyond this build's conversion limit. Inside these
// bounds every store of the kernel is finite and every conversion keeps its
// low 32 bits, so any engine may compute the points anywhere, in any order.
#pragma once

#include <algorithm>
#include <cmath>

#include "common/arith.h"
#include "fractal/engines/row_inputs.h"

// Bounds on the magnitudes of a view's start values and constants.
struct ValueBounds {
  double z_max;  // the largest |zr| and |zi| of any point
  double c_max;  // the largest |cr| and |ci| of any point
};

namespace no_fault {
// Real path: the first t = (zr^2 - zi^2) + cr is at most z_max^2 + c_max in
// magnitude, and after an iteration that does not escape |z| <= 2 (to within
// rounding), so t stays below 4 + c_max. With z_max^2 + c_max below 3.3e38
// (3 % under the single-precision limit, far more than any rounding) no t
// overflows, and y = 2 zr zi + ci stays far inside the double range.
inline constexpr double real_z_limit = 1.75e19;
inline constexpr double real_sum_limit = 3.3e38;
// Fixed point: the conversion reports from a truncated magnitude of 2^63
// (cplane) or 2^32 (cplane-sw); the scales 8192 and 1048576 are exact.
inline constexpr double conversion_limit = arith_is_extended ? 0x1p63 : 0x1p32;
inline constexpr double fixed_z_limit = conversion_limit / 8192.0;
inline constexpr double fixed_c_limit = conversion_limit / 1048576.0;
}  // namespace no_fault

// True when no point whose values lie within the bounds can end the program on
// the path. NaN bounds are never safe.
inline bool bounds_cannot_fault(const ValueBounds& b, ArithPath path) {
  using namespace no_fault;
  if (path == ArithPath::real) return b.z_max < real_z_limit && b.z_max * b.z_max + b.c_max < real_sum_limit;
  return b.z_max < fixed_z_limit && b.c_max < fixed_c_limit;
}

// The same for one point. A NaN never passes (a NaN ends the fixed-point path).
inline bool point_cannot_fault(float zr, float zi, float cr, float ci, ArithPath path) {
  if (std::isnan(zr) || std::isnan(zi) || std::isnan(cr) || std::isnan(ci)) return false;
  const double z_max = std::max(std::fabs(double{zr}), std::fabs(double{zi}));
  const double c_max = std::max(std::fabs(double{cr}), std::fabs(double{ci}));
  return bounds_cannot_fault({z_max, c_max}, path);
}
