#include "fractal/engines/no_fault_bounds.h"

#include "common/arith.h"

namespace {
// Real path: the first t = (zr^2 - zi^2) + cr is at most z_max^2 + c_max in
// magnitude, and after an iteration that does not escape |z| <= 2 (to within
// rounding), so t stays below 2 x + c_max. With z_max^2 + c_max below 3.3e38
// (3 % under the single-precision limit, far more than any rounding) no t
// overflows, and y = 2 zr zi + ci stays far inside the double range.
constexpr double real_z_limit = 1.75e19;
constexpr double real_sum_limit = 3.3e38;

// Fixed point: the conversion reports from a truncated magnitude of 2^63
// (cplane) or 2^32 (cplane-sw); the scales 8192 and 1048576 are exact.
constexpr double conversion_limit = arith_is_extended ? 0x1p63 : 0x1p32;
constexpr double fixed_z_limit = conversion_limit / 8192.0;
constexpr double fixed_c_limit = conversion_limit / 1048576.0;
}  // namespace

bool bounds_cannot_fault(const ValueBounds& bounds, ArithPath path) {
  if (path == ArithPath::real)
    return bounds.z_max < real_z_limit && bounds.z_max * bounds.z_max + bounds.c_max < real_sum_limit;
  return bounds.z_max < fixed_z_limit && bounds.c_max < fixed_c_limit;
}
