// cplane-sw real-path row engine on AVX2: 4 doubles per vector, each operation
// rounded to double as the per-point kernel's. x is rounded to single precision
// by a conversion to float and back (round to nearest, the MXCSR default); the
// escape test compares m rounded to single precision with 4.0, which is the
// same as m > 4 + 2^-22 in double (the tie at 4 + 2^-22 rounds to 4.0, even).
//
// The lanes run windows of `window_steps` iterations with no per-iteration
// bookkeeping: each iteration squares the state it starts from and keeps the
// largest m so far, so only x and y (and that m) stay in registers, and the m
// of a window's last state is taken by the next window. A point's first
// iteration is done on scalars, so every state a lane holds is an iterate,
// whose m the kernel tests. After a window, a lane whose largest m passed the
// bound, or whose budget ends within the window, or whose state repeats a
// saved one, is resolved from the window's record of each iteration's m, which
// gives the kernel's count; its lane then takes the row's next point.
// Past an escape a lane runs on to the window's end unused; its values may
// overflow to infinity or become NaN, which the largest m keeps out (vmaxpd
// returns its second operand, the kept maximum, where the new m is NaN).
//
// Nothing here uses an inline function shared with baseline code with external
// linkage (window_loop.h, sw_windows.h and band_scale.h are internal to each file).
#if defined(CPLANE_ARITH_SOFTWARE)
#include <immintrin.h>

#include <cstdint>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/windows/window_loop.h"

namespace {

// Interleaved: one iteration's chain takes about 20 cycles and its 11
// operations about 5 cycles a vector (measured on a Zen 1, whose AVX2 units are
// 128 bits wide), so 5 vectors keep the floating-point pipes busy; x, y and m of 5 vectors fit the 16 registers.
constexpr int vectors = 5;

// The window loop's vector type (window_loop.h) on AVX2.
struct Avx2Doubles {
  static constexpr int lanes = 4;
  using F = __m256d;
  using I = __m256i;
  [[gnu::always_inline]] static F load(const double* p) { return _mm256_load_pd(p); }
  [[gnu::always_inline]] static I load(const int64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
  [[gnu::always_inline]] static void store(double* p, F v) { _mm256_store_pd(p, v); }
  [[gnu::always_inline]] static void store(int64_t* p, I v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  [[gnu::always_inline]] static F splat(double v) { return _mm256_set1_pd(v); }
  [[gnu::always_inline]] static I splat_bits(int64_t v) { return _mm256_set1_epi64x(v); }
  [[gnu::always_inline]] static F add(F a, F b) { return _mm256_add_pd(a, b); }
  [[gnu::always_inline]] static F sub(F a, F b) { return _mm256_sub_pd(a, b); }
  [[gnu::always_inline]] static F mul(F a, F b) { return _mm256_mul_pd(a, b); }
  [[gnu::always_inline]] static I add(I a, I b) { return _mm256_add_epi64(a, b); }
  [[gnu::always_inline]] static I sub(I a, I b) { return _mm256_sub_epi64(a, b); }
  // vmaxpd returns its second operand where either is NaN
  [[gnu::always_inline]] static F keep_larger(F candidate, F kept) { return _mm256_max_pd(candidate, kept); }
  [[gnu::always_inline]] static F largest_of(F a, F b) { return _mm256_max_pd(a, b); }
  [[gnu::always_inline]] static F rounded_to_float(F v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
  [[gnu::always_inline]] static uint32_t above(F a, F b) {
    return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_GT_OQ)));
  }
  [[gnu::always_inline]] static bool any_above(F a, F b) { return above(a, b) != 0; }
  [[gnu::always_inline]] static I bits_of(F v) { return _mm256_castpd_si256(v); }
  [[gnu::always_inline]] static uint32_t both_equal(I a, I b, I c, I d) {
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi64(a, b), _mm256_cmpeq_epi64(c, d));
    return static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(same)));
  }
  [[gnu::always_inline]] static I not_greater(I a, I b) { return _mm256_xor_si256(_mm256_cmpgt_epi64(a, b), _mm256_set1_epi64x(-1)); }
  [[gnu::always_inline]] static I where(I mask, I yes, I no) { return _mm256_blendv_epi8(no, yes, mask); }
};

}  // namespace

void windows_avx2_row(const RowInputs& row, uint8_t* bands) {
  sw_windows_row<vectors, Avx2Doubles::lanes, run_sw_windows<Avx2Doubles, vectors>>(row, bands);
}

#endif
