// The AVX2 row engines. Call them only when cpu_has_avx2() (AVX2 and FMA, which
// every processor with AVX2 has); see row_engine.h for their promise.
// Lanes: 8 x 32-bit (fixed point) or 4 doubles (real paths), in several
// independent vectors interleaved. Ended lanes take the row's next points when
// the vector loop is left: after the window in which one ended (cplane-sw,
// fixed point), or once a quarter of the lanes are done (cplane, rhythm.h).
// All of them detect cycles exactly.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"

#if defined(__x86_64__)
static inline bool cpu_has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
#else
static inline bool cpu_has_avx2() { return false; }  // the AVX2 engines are built for x86-64 only
#endif

// The fixed-point path on 16-bit pairs of each point's state while it stays
// small, four iterations between checks.
void fixed_avx2_row(const RowInputs& row, uint8_t* bands);

#if defined(CPLANE_ARITH_EXTENDED)
// cplane's real path: 4 doubles per vector, every iteration checked to be the
// extended-precision one, lane by lane, else done on the coprocessor; three
// vectors in flight, the counts kept in memory and brought up to date every
// four iterations.
void checked_avx2_row_3x4(const RowInputs& row, uint8_t* bands);
// For the benchmarks: the same with two and with four vectors.
void checked_avx2_row_2x4(const RowInputs& row, uint8_t* bands);
void checked_avx2_row_4x4(const RowInputs& row, uint8_t* bands);
#endif
#if defined(CPLANE_ARITH_SOFTWARE)
// cplane-sw's real path: 4 doubles per vector in five vectors, windows of
// four iterations, each operation rounded as the per-point kernel's.
void windows_avx2_row(const RowInputs& row, uint8_t* bands);
#endif
