// The points of one row, as the kernel receives them: point k starts from
// z0 = zr[k] + i*zi[k] with c = cr[k] + i*ci[k], each a single-precision value,
// and is iterated with the budget `iterations` on the given path.
#pragma once

#include <cstdint>

enum class ArithPath { real, fixed };

struct RowInputs {
  int count = 0;
  const float* zr = nullptr;
  const float* zi = nullptr;
  const float* cr = nullptr;
  const float* ci = nullptr;
  int16_t iterations = 0;
  ArithPath path = ArithPath::real;
};

// The path escape_band takes for a value of arith_switch.
constexpr ArithPath path_of_switch(char arith_switch) {
  return arith_switch == '1' ? ArithPath::fixed : ArithPath::real;
}
