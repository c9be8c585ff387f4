// The view task: everything the bands of one view depend on, as the renderer
// hands it to a source of rows (render_view.h) and the engines' row source
// maps it to the points of each row (row_source.h).
#pragma once

#include <cstdint>

#include "common/types.h"

struct ViewTask {
  PlaneKind plane;          // plane_julia: columns vary zr, rows zi; otherwise cr and ci
  float hc, vc;             // the centre: (cr, ci) for Mandelbrot, (zr, zi) for Julia
  float fixed_r, fixed_i;   // the pair the plane does not vary: z0 for Mandelbrot, c for Julia
  float step, aspect;
  int16_t centre_col, centre_row;
  int16_t width, height;
  int16_t iterations;
  char arith_switch;        // '1': fixed-point kernel
};
