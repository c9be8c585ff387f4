#include "fractal/engines/scalar_engines.h"

#include "fractal/engines/lane_refill.h"
#include "fractal/engines/scalar_kernels.h"

template <int Lanes, bool Cycles>
void real_row_scalar(const RowInputs& row, uint8_t* bands) {
  run_lanes<RealKernel<Cycles>, Lanes>(row, bands);
}

template <int Lanes, bool Cycles>
void fixed_row_scalar(const RowInputs& row, uint8_t* bands) {
  run_lanes<FixedKernel<Cycles>, Lanes>(row, bands);
}

void fixed_row_scalar_points(const RowInputs& row, uint8_t* bands) { run_points<FixedKernel<true>>(row, bands); }

template void real_row_scalar<1, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<2, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<3, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<4, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<1, false>(const RowInputs&, uint8_t*);
template void real_row_scalar<2, false>(const RowInputs&, uint8_t*);
template void real_row_scalar<3, false>(const RowInputs&, uint8_t*);
template void real_row_scalar<4, false>(const RowInputs&, uint8_t*);
template void real_row_scalar<6, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<6, false>(const RowInputs&, uint8_t*);
template void real_row_scalar<8, true>(const RowInputs&, uint8_t*);
template void real_row_scalar<8, false>(const RowInputs&, uint8_t*);
template void fixed_row_scalar<4, true>(const RowInputs&, uint8_t*);
template void fixed_row_scalar<4, false>(const RowInputs&, uint8_t*);
