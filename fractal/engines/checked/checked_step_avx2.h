// One iteration of cplane's extended-precision real path for 4 lanes in AVX2
// double precision, with each lane's result proven equal to the extended one
// or else computed on the coprocessor; defined with the engine that uses it, in
// checked_engine_avx2.cpp, whose opening comment proves the checks. Call only
// when the processor has AVX2. For the tests: the vector path and its checks
// on chosen operands.
#pragma once

#include <cstdint>

#if defined(CPLANE_ARITH_EXTENDED)
// Lane k: from x[k] (a float value) and y[k] with the constant (cr[k], ci[k]),
// t[k] = float((x*x - y*y) + cr) and ny[k] = double((x*y)*2 + ci), evaluated in
// extended precision, and escaped[k] = (t^2 + ny^2 > 4 in extended precision).
// fallbacks counts the lanes that needed the coprocessor, exact_lanes those
// whose y' the quick check left to the exact emulation of the roundings.
void checked_real_step_avx2(const double* x, const double* y, const double* cr, const double* ci, float* t,
                            double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
// The same as the windows step: with their bound of t's error where all four
// iterates lie inside the escape radius; by the step of rows whose every ci is
// 0 where all four ci are 0, and by that of rows of large constants where all
// four are floats of at least 2^-20 in magnitude.
void checked_real_step_avx2_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                    double* ny, bool* escaped, int& fallbacks, int& exact_lanes);
#endif
