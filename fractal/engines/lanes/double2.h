// Vectors of two doubles in the compiler's generic vector types, which
// WebAssembly SIMD runs as its 128-bit lanes and x86-64 as SSE2, and the few
// operations the two-lane engines need beyond the arithmetic operators: bit
// casts, lane-wise selects and the rounding of each lane to float. Comparisons
// give all ones or all zeros per lane (i64x2). Internal linkage, as in
// band_scale.h.
#pragma once

#include <cstdint>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

using f64x2 = double __attribute__((vector_size(16)));
using i64x2 = int64_t __attribute__((vector_size(16)));
using f32x2 = float __attribute__((vector_size(8)));

// (a cast between vectors of one size keeps the bits)
inline i64x2 bits_of(f64x2 v) { return (i64x2)v; }
inline f64x2 doubles_of(i64x2 v) { return (f64x2)v; }
inline f64x2 splat(double v) { return f64x2{v, v}; }
inline i64x2 splat_bits(int64_t v) { return i64x2{v, v}; }
inline f64x2 abs_of(f64x2 v) { return doubles_of(bits_of(v) & splat_bits(0x7FFFFFFFFFFFFFFF)); }
inline f64x2 exponent_of(f64x2 v) { return doubles_of(bits_of(v) & splat_bits(0x7FF0000000000000)); }
// where ? a : b, lane by lane, for a mask of all ones or all zeros per lane
inline f64x2 select(i64x2 where, f64x2 a, f64x2 b) { return doubles_of((bits_of(a) & where) | (bits_of(b) & ~where)); }
inline i64x2 select_bits(i64x2 where, i64x2 a, i64x2 b) { return (a & where) | (b & ~where); }

inline f64x2 load2(const double* p) { return f64x2{p[0], p[1]}; }
inline i64x2 load2(const int64_t* p) { return i64x2{p[0], p[1]}; }
inline void store2(double* p, f64x2 v) { p[0] = v[0], p[1] = v[1]; }
inline void store2(int64_t* p, i64x2 v) { p[0] = v[0], p[1] = v[1]; }

// v rounded to float and back, exactly as static_cast<float> rounds. In
// WebAssembly the compiler's generic conversion takes the lanes one by one (an
// extract, two scalar conversions and an insert per lane), and so does the
// pair of SIMD conversions when the compiler sees both: it folds them into that
// generic conversion. The empty assembly statement between them hides the one
// from the other, so that each stays one instruction.
#if defined(__wasm_simd128__)
inline f64x2 rounded_to_float(f64x2 v) {
  v128_t floats = wasm_f32x4_demote_f64x2_zero((v128_t)v);
  __asm__("" : "+r"(floats));
  return (f64x2)wasm_f64x2_promote_low_f32x4(floats);
}
inline bool any(i64x2 mask) { return wasm_v128_any_true((v128_t)mask); }
// a where a > b, else b (b also where either is NaN): pmax is that select.
inline f64x2 larger_else(f64x2 a, f64x2 b) { return (f64x2)wasm_f64x2_pmax((v128_t)b, (v128_t)a); }
// The lanes of a mask (all ones or all zeros per lane) as bits 0 and 1.
inline uint32_t lane_bits(i64x2 mask) { return wasm_i64x2_bitmask((v128_t)mask); }
#else
inline f64x2 rounded_to_float(f64x2 v) { return __builtin_convertvector(__builtin_convertvector(v, f32x2), f64x2); }
inline bool any(i64x2 mask) { return (mask[0] | mask[1]) != 0; }
inline f64x2 larger_else(f64x2 a, f64x2 b) { return select(a > b, a, b); }
inline uint32_t lane_bits(i64x2 mask) { return (mask[0] != 0 ? 1u : 0u) | (mask[1] != 0 ? 2u : 0u); }
#endif

// a * b + c rounded once, lane by lane: with WebAssembly relaxed SIMD its
// f64x2.relaxed_madd, which a machine may run fused or not, so that a caller
// uses it only where fused_madd_fuses() showed it fused; elsewhere the C
// library's fma, always fused (natively, for the tests).
#if defined(__wasm_relaxed_simd__)
inline f64x2 fused_madd(f64x2 a, f64x2 b, f64x2 c) { return __builtin_wasm_fma_f64x2(a, b, c); }
#else
inline f64x2 fused_madd(f64x2 a, f64x2 b, f64x2 c) {
  return f64x2{__builtin_fma(a[0], b[0], c[0]), __builtin_fma(a[1], b[1], c[1])};
}
#endif

}  // namespace
