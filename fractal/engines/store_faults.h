// Whether storing a wide value to single precision ends the program, as
// store_float decides it, without storing: for use where the program must not
// end yet (on a worker thread, or ahead of the point's turn).
#pragma once

#include <cmath>

inline bool store_float_faults(long double v) {
  return !(std::fabs(v) < 0x1.ffffffp127L) && !std::isnan(v);
}
inline bool store_float_faults(double v) { return !(std::fabs(v) < 0x1.ffffffp127) && !std::isnan(v); }
inline bool store_float_faults(float v) { return std::isinf(v); }
