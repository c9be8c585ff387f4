// cplane-sw real-path row engine on vectors of two doubles (double2.h),
// the AVX2 engine's windows (windows_engine_avx2.cpp, whose opening comment
// explains them) with two lanes a vector: each operation rounded to double as
// the per-point kernel's, x rounded to single precision through float, and the
// escape test m > 4 + 2^-22 in double. The largest m is kept by a comparison,
// which keeps the largest so far where the new m is NaN.
#if defined(CPLANE_ARITH_SOFTWARE)
#include <cstdint>

#include "fractal/engines/lanes/double2.h"
#include "fractal/engines/portable_engines.h"
#include "fractal/engines/windows/window_loop.h"

namespace {

// x, y and m of 5 vectors fit 16 registers.
constexpr int vectors = 5;

// The window loop's vector type (window_loop.h) on the generic vectors.
struct Doubles2 {
  static constexpr int lanes = 2;
  using F = f64x2;
  using I = i64x2;
  [[gnu::always_inline]] static F load(const double* p) { return load2(p); }
  [[gnu::always_inline]] static I load(const int64_t* p) { return load2(p); }
  [[gnu::always_inline]] static void store(double* p, F v) { store2(p, v); }
  [[gnu::always_inline]] static void store(int64_t* p, I v) { store2(p, v); }
  [[gnu::always_inline]] static F splat(double v) { return ::splat(v); }
  [[gnu::always_inline]] static I splat_bits(int64_t v) { return ::splat_bits(v); }
  [[gnu::always_inline]] static F add(F a, F b) { return a + b; }
  [[gnu::always_inline]] static F sub(F a, F b) { return a - b; }
  [[gnu::always_inline]] static F mul(F a, F b) { return a * b; }
  [[gnu::always_inline]] static I add(I a, I b) { return a + b; }
  [[gnu::always_inline]] static I sub(I a, I b) { return a - b; }
  [[gnu::always_inline]] static F keep_larger(F candidate, F kept) { return larger_else(candidate, kept); }
  [[gnu::always_inline]] static F largest_of(F a, F b) { return larger_else(b, a); }
  [[gnu::always_inline]] static F rounded_to_float(F v) { return ::rounded_to_float(v); }
  [[gnu::always_inline]] static uint32_t above(F a, F b) { return lane_bits(a > b); }
  [[gnu::always_inline]] static bool any_above(F a, F b) { return any(a > b); }
  [[gnu::always_inline]] static I bits_of(F v) { return ::bits_of(v); }
  [[gnu::always_inline]] static uint32_t both_equal(I a, I b, I c, I d) { return lane_bits((a == b) & (c == d)); }
  [[gnu::always_inline]] static I not_greater(I a, I b) { return ~(a > b); }
  [[gnu::always_inline]] static I where(I mask, I yes, I no) { return select_bits(mask, yes, no); }
};

}  // namespace

void windows_simd128_row(const RowInputs& row, uint8_t* bands) {
  sw_windows_row<vectors, Doubles2::lanes, run_sw_windows<Doubles2, vectors>>(row, bands);
}

#endif
