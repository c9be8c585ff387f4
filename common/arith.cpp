#include "common/arith.h"

#include <cmath>

#include "pc/platform.h"

namespace {
// The smallest magnitudes that round to infinity on a round-to-nearest store:
// halfway between the largest finite value and the next power of two.
constexpr long double float_overflow_bound = 0x1.ffffffp127L;
constexpr long double double_overflow_bound = 0x1.fffffffffffff8p1023L;

void check_store(long double v, long double bound) {
  if (!(std::fabs(v) < bound) && !std::isnan(v)) report_floating_point_error(FloatingPointError::overflow);
}
}  // namespace

float store_float(long double v) {
  check_store(v, float_overflow_bound);
  return static_cast<float>(v);
}
float store_float(double v) {
  check_store(v, float_overflow_bound);
  return static_cast<float>(v);
}
// A float result is already rounded: it lies beyond the range when the
// operation that made it overflowed to infinity.
float store_float(float v) {
  if (std::isinf(v)) report_floating_point_error(FloatingPointError::overflow);
  return v;
}
double store_double(long double v) {
  check_store(v, double_overflow_bound);
  return static_cast<double>(v);
}
double store_double(double v) { return v; }
