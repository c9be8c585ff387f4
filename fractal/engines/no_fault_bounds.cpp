#include "fractal/engines/no_fault_bounds.h"

#include "common/arith.h"

namespace {
// Real path: with |zr|, |zi| below 1e18 and |cr|, |ci| below 1e38 the first
// iterate is below 1e36 + 1e36 + 1e38, and after an iteration that does not
// escape |z| <= 2, so t never reaches the single-precision limit and y never
// the double limit.
constexpr double real_z_limit = 1e18;
constexpr double real_c_limit = 1e38;

// Fixed point: the conversion reports from a truncated magnitude of 2^63
// (cplane) or 2^32 (cplane-sw); the scales 8192 and 1048576 are exact.
constexpr double conversion_limit = arith_is_extended ? 0x1p63 : 0x1p32;
constexpr double fixed_z_limit = conversion_limit / 8192.0;
constexpr double fixed_c_limit = conversion_limit / 1048576.0;
}  // namespace

bool bounds_cannot_fault(const ValueBounds& bounds, ArithPath path) {
  if (path == ArithPath::real) return bounds.z_max < real_z_limit && bounds.c_max < real_c_limit;
  return bounds.z_max < fixed_z_limit && bounds.c_max < fixed_c_limit;
}
