// Baseline row engines: several points in flight on scalar registers (x87 for
// cplane's real path, SSE2 otherwise), with or without exact cycle detection.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"

template <int Lanes, bool Cycles>
void real_row_scalar(const RowInputs& row, uint8_t* bands);
template <int Lanes, bool Cycles>
void fixed_row_scalar(const RowInputs& row, uint8_t* bands);
// One point after the other, with cycle detection.
void fixed_row_scalar_points(const RowInputs& row, uint8_t* bands);
