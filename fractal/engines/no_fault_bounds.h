// When a view's points cannot end the program: a floating-point overflow needs
// a start value of about 1.8e19 or more, a constant near 3.4e38, or (fixed
// point) a scaled value beyond this build's conversion limit. Inside these
// bounds every store of the kernel is finite and every conversion keeps its
// low 32 bits, so any engine may compute the points anywhere, in any order.
#pragma once

#include "fractal/engines/row_inputs.h"

// Bounds on the magnitudes of a view's start values and constants.
struct ValueBounds {
  double z_max;  // the largest |zr| and |zi| of any point
  double c_max;  // the largest |cr| and |ci| of any point
};

// True when no point whose values lie within the bounds can end the program on
// the path. NaN bounds are never safe.
bool bounds_cannot_fault(const ValueBounds& bounds, ArithPath path);
