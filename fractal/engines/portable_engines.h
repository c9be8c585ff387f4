// The row engines that need no AVX2: on scalar registers (x87 for cplane's
// real path, SSE2 otherwise), and on the compiler's two-lane generic vectors,
// which WebAssembly SIMD runs (double2.h). All detect cycles exactly.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"

// The real path, four points in flight.
void scalar_row_4(const RowInputs& row, uint8_t* bands);
#if defined(CPLANE_ARITH_EXTENDED)
// cplane's real path in checked double precision, eight points in flight, each
// iteration whose check fails done in the extended type (checked_double_step.h).
void checked_portable_row(const RowInputs& row, uint8_t* bands);
// The same on vectors of two doubles, eight points in flight: for WebAssembly
// SIMD, and natively for the tests.
void checked_simd128_row(const RowInputs& row, uint8_t* bands);
// The same with the AVX2 engine's cheaper check of y', on a fused multiply-add
// (WebAssembly relaxed SIMD's, natively the C library's), to be chosen only
// where fused_madd_fuses().
void checked_relaxed_row(const RowInputs& row, uint8_t* bands);
// Whether this machine's two-lane multiply-add rounds once (relaxed SIMD lets
// it round twice); always so natively.
bool fused_madd_fuses();
#endif
#if defined(CPLANE_ARITH_SOFTWARE)
// cplane-sw's real path on vectors of two doubles, ten points in flight: for
// WebAssembly SIMD, and natively for the tests.
void windows_simd128_row(const RowInputs& row, uint8_t* bands);
#endif
// The fixed-point path, one point after the other.
void scalar_row_1(const RowInputs& row, uint8_t* bands);
