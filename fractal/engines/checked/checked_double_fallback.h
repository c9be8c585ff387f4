// The checked double-precision engines' fallback: one lane's iteration done
// in the extended type, as the kernel does it. Internal linkage, as in
// band_scale.h: each engine file keeps its own copy.
#pragma once

#include "common/arith.h"

namespace {

// The kernel's iteration for one lane in the extended type; returns whether it
// escapes.
[[gnu::noinline]] bool extended_step(double x, double y, double cr, double ci, float& t, double& ny) {
  t = static_cast<float>((widen(x) * x - widen(y) * y) + cr);
  ny = static_cast<double>((widen(x) * y) * 2.0 + ci);
  const double nx = t;
  return widen(nx) * nx + widen(ny) * ny > 4.0;
}

}  // namespace
