/*
 * Pairs each path's kernel with a row driver.
 */
#include "fractal/engines/portable_engines.h"

#include "fractal/engines/scalar/lane_refill.h"
#include "fractal/engines/scalar/scalar_kernels.h"

// A row of under four points skips the interleaved loop and finishes lane by lane.
void scalar_row_4(const RowInputs& row, uint8_t* bands) { run_scalar_lanes<RealKernel, 4>(row, bands); }

void scalar_row_1(const RowInputs& row, uint8_t* bands) { run_points<FixedKernel>(row, bands); }
