/*
 * Pairs each scalar kernel with a row driver, one engine per arithmetic path.
 */
#include "fractal/engines/scalar_engines.h"

#include "fractal/engines/lane_refill.h"
#include "fractal/engines/scalar_kernels.h"

void real_row_scalar(const RowInputs& row, uint8_t* bands) { run_scalar_lanes<RealKernel, 4>(row, bands); }

// Nothing here checks row.path, so callers must pick the matching engine.
void fixed_row_scalar_points(const RowInputs& row, uint8_t* bands) { run_points<FixedKernel>(row, bands); }
