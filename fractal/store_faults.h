// Whether storing a wide value to single precision ends the program, as
// store_float decides it, without storing: for use where the program must not
// end yet (on a worker thread, or ahead of the point's turn).
#pragma once

#include <cmath>

#include "common/arith.h"

inline bool store_float_faults(extended v) { return too_large_for_float(v); }
inline bool store_float_faults(double v) { return too_large_for_float(v); }
inline bool store_float_faults(float v) { return std::isinf(v); }
