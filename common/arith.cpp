#include "common/arith.h"

#include <cmath>

#include "pc/platform.h"

namespace {
// The smallest magnitude that rounds to infinity on a round-to-nearest store
// to double precision: halfway between the largest double and 2^1024.
constexpr long double double_overflow_bound = 0x1.fffffffffffff8p1023L;
}  // namespace

float store_float(long double v) {
  if (too_large_for_float(v)) report_floating_point_error(FloatingPointError::overflow);
  return static_cast<float>(v);
}
float store_float(double v) {
  if (too_large_for_float(v)) report_floating_point_error(FloatingPointError::overflow);
  return static_cast<float>(v);
}
// A float result is already rounded: it lies beyond the range when the
// operation that made it overflowed to infinity.
float store_float(float v) {
  if (std::isinf(v)) report_floating_point_error(FloatingPointError::overflow);
  return v;
}
double store_double(long double v) {
  if (std::fabs(v) >= double_overflow_bound) report_floating_point_error(FloatingPointError::overflow);
  return static_cast<double>(v);
}
double store_double(double v) { return v; }
