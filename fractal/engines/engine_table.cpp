#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/portable_engines.h"
#include "fractal/engines/row_engine.h"

namespace {

// Per path: the per-point kernel first, then the engines fastest_engine chooses.
const EngineEntry engine_table[] = {
    {"per-point", ArithPath::real, per_point_engine, false},
// (a module built for WebAssembly SIMD never chooses the portable engines and
// goes without them, so that the page transfers less)
#if !defined(__wasm_simd128__)
    {"scalar-portable-4", ArithPath::real, scalar_row_4, false},  // without AVX2, on the x87 in cplane
#endif
#if defined(CPLANE_ARITH_EXTENDED)
#if !defined(__wasm_simd128__)
    {"checked-portable-2x4", ArithPath::real, checked_portable_row, false},  // cplane without the x87
#endif
    {"checked-simd128-4x2", ArithPath::real, checked_simd128_row, false},  // the same with WebAssembly SIMD
#if !defined(__wasm__) || defined(__wasm_relaxed_simd__)
    // the same with relaxed SIMD's multiply-add (natively the C library's fma, for the tests)
    {"checked-relaxed-3x2", ArithPath::real, checked_relaxed_row, false},
#endif
#endif
#if defined(CPLANE_ARITH_SOFTWARE)
    {"windows-simd128-5x2", ArithPath::real, windows_simd128_row, false},  // cplane-sw with WebAssembly SIMD
#endif
// The AVX2 engines are built for x86-64 only; cplane's falls back to the
// coprocessor, so a build on the software extended type goes without it.
#if defined(__x86_64__) && defined(CPLANE_ARITH_EXTENDED) && !defined(CPLANE_SOFT_EXTENDED)
    {"checked-avx2-3x4", ArithPath::real, checked_avx2_row_3x4, true},  // cplane with AVX2
    // Not chosen, for the benchmarks' comparison: two and four vectors.
    {"checked-avx2-2x4", ArithPath::real, checked_avx2_row_2x4, true},
    {"checked-avx2-4x4", ArithPath::real, checked_avx2_row_4x4, true},
#endif
#if defined(__x86_64__) && defined(CPLANE_ARITH_SOFTWARE)
    {"windows-avx2-5x4", ArithPath::real, windows_avx2_row, true},  // cplane-sw with AVX2
#endif
    {"per-point", ArithPath::fixed, per_point_engine, false},
    {"scalar-portable-1", ArithPath::fixed, scalar_row_1, false},  // without AVX2
#if defined(__x86_64__)
    {"fixed-avx2-4x8", ArithPath::fixed, fixed_avx2_row, true},           // with AVX2
#endif
};

bool simd_off = false;  // switch_simd_off

}  // namespace

void switch_simd_off(bool off) { simd_off = off; }

const EngineEntry* engines_begin() { return engine_table; }
const EngineEntry* engines_end() { return engine_table + sizeof engine_table / sizeof engine_table[0]; }

// Chosen by the benchmarks (bench/engine_bench.cpp): with cycle detection most
// long orbits end early, so few vectors in flight lose fewest lane-iterations
// in a row's last points; four points in flight saturate the x87, while the
// fixed-point chain on scalar registers runs best one point at a time. In
// cplane the checked double-precision vectors beat the four x87 lanes by about
// 2x where orbits do not settle and are not slower on the whole set (Zen 1); on a
// Zen 3, with the counts kept out of the vector registers, three vectors in
// flight are 6-15 % faster than two on the rows that do not settle and 8 %
// slower on the whole set at 32767, where more lanes idle at a row's end.
// The windowed AVX2 engines of cplane-sw and fixed point interleave as many
// vectors as hide one iteration's latency (five and four).
// Without the x87 format (the software extended type) cplane runs its checked
// doubles in portable code, about 100 times faster than the software type's
// four lanes; with the x87 but without AVX2 the coprocessor's four lanes stay,
// 2.5x faster than the portable doubles (measured on a Zen 1, bench/README.md).
// With relaxed SIMD the checked doubles take its multiply-add where this
// machine fuses it, in about 0.55 of the time of the engine without it (V8).
RowEngine fastest_engine(ArithPath path) {
  if (simd_off) return per_point_engine;
#if defined(__x86_64__)
  const bool avx2 = cpu_has_avx2();
  if (path == ArithPath::fixed) return avx2 ? fixed_avx2_row : scalar_row_1;
#if defined(CPLANE_ARITH_EXTENDED) && !defined(CPLANE_SOFT_EXTENDED)
  if (avx2) return checked_avx2_row_3x4;
#endif
#if defined(CPLANE_ARITH_SOFTWARE)
  if (avx2) return windows_avx2_row;
#endif
#else
  if (path == ArithPath::fixed) return scalar_row_1;
#endif
#if defined(CPLANE_ARITH_EXTENDED) && defined(__wasm_relaxed_simd__)
  // relaxed SIMD's multiply-add may round twice on this machine
  static const bool fused = fused_madd_fuses();
  return fused ? checked_relaxed_row : checked_simd128_row;
#elif defined(CPLANE_ARITH_EXTENDED) && defined(__wasm_simd128__)
  return checked_simd128_row;
#elif defined(CPLANE_ARITH_SOFTWARE) && defined(__wasm_simd128__)
  return windows_simd128_row;
#elif defined(CPLANE_ARITH_EXTENDED) && (defined(CPLANE_SOFT_EXTENDED) || !defined(__x86_64__))
  return checked_portable_row;
#else
  return scalar_row_4;
#endif
}
