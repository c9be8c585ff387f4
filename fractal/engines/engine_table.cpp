#include <cstdlib>
#include <cstring>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"
#include "fractal/engines/scalar_engines.h"

namespace {

// Per path: the per-point kernel first, then the rest; "-nocycles" engines
// leave out cycle detection (for the benchmarks).
const EngineEntry engine_table[] = {
    {"per-point", ArithPath::real, per_point_engine, false},
    {"scalar-1", ArithPath::real, real_row_scalar<1, true>, false},
    {"scalar-2", ArithPath::real, real_row_scalar<2, true>, false},
    {"scalar-3", ArithPath::real, real_row_scalar<3, true>, false},
    {"scalar-4", ArithPath::real, real_row_scalar<4, true>, false},
    {"scalar-1-nocycles", ArithPath::real, real_row_scalar<1, false>, false},
    {"scalar-2-nocycles", ArithPath::real, real_row_scalar<2, false>, false},
    {"scalar-3-nocycles", ArithPath::real, real_row_scalar<3, false>, false},
    {"scalar-4-nocycles", ArithPath::real, real_row_scalar<4, false>, false},
    {"scalar-6", ArithPath::real, real_row_scalar<6, true>, false},
    {"scalar-6-nocycles", ArithPath::real, real_row_scalar<6, false>, false},
    {"scalar-8", ArithPath::real, real_row_scalar<8, true>, false},
    {"scalar-8-nocycles", ArithPath::real, real_row_scalar<8, false>, false},
#if defined(CPLANE_ARITH_EXTENDED)
    {"avx2-1", ArithPath::real, real_x87_row_avx2<1, true>, true},
    {"avx2-2", ArithPath::real, real_x87_row_avx2<2, true>, true},
    {"avx2-3", ArithPath::real, real_x87_row_avx2<3, true>, true},
    {"avx2-2-nocycles", ArithPath::real, real_x87_row_avx2<2, false>, true},
    {"avx2-3-nocycles", ArithPath::real, real_x87_row_avx2<3, false>, true},
#endif
#if defined(CPLANE_ARITH_SOFTWARE)
    {"avx2-1", ArithPath::real, real_sw_row_avx2<1, true>, true},
    {"avx2-2", ArithPath::real, real_sw_row_avx2<2, true>, true},
    {"avx2-3", ArithPath::real, real_sw_row_avx2<3, true>, true},
    {"avx2-4", ArithPath::real, real_sw_row_avx2<4, true>, true},
    {"avx2-2-nocycles", ArithPath::real, real_sw_row_avx2<2, false>, true},
    {"avx2-3-nocycles", ArithPath::real, real_sw_row_avx2<3, false>, true},
    {"avx2-4-nocycles", ArithPath::real, real_sw_row_avx2<4, false>, true},
#endif
    {"per-point", ArithPath::fixed, per_point_engine, false},
    {"scalar-points", ArithPath::fixed, fixed_row_scalar_points, false},
    {"scalar-4", ArithPath::fixed, fixed_row_scalar<4, true>, false},
    {"scalar-4-nocycles", ArithPath::fixed, fixed_row_scalar<4, false>, false},
    {"avx2-1x4", ArithPath::fixed, fixed_pairs_row_avx2<1, 4, true>, true},
    {"avx2-2x4", ArithPath::fixed, fixed_pairs_row_avx2<2, 4, true>, true},
    {"avx2-2x8", ArithPath::fixed, fixed_pairs_row_avx2<2, 8, true>, true},
    {"avx2-3x4", ArithPath::fixed, fixed_pairs_row_avx2<3, 4, true>, true},
    {"avx2-1x8-nocycles", ArithPath::fixed, fixed_pairs_row_avx2<1, 8, false>, true},
    {"avx2-2x4-nocycles", ArithPath::fixed, fixed_pairs_row_avx2<2, 4, false>, true},
    {"avx2-2x8-nocycles", ArithPath::fixed, fixed_pairs_row_avx2<2, 8, false>, true},
    {"avx2-3x4-nocycles", ArithPath::fixed, fixed_pairs_row_avx2<3, 4, false>, true},
};

bool simd_switched_off() {
  const char* v = std::getenv("CPLANE_SIMD");
  return v && std::strcmp(v, "off") == 0;
}

}  // namespace

const EngineEntry* engines_begin() { return engine_table; }
const EngineEntry* engines_end() { return engine_table + sizeof engine_table / sizeof engine_table[0]; }

// Chosen by the benchmarks (bench/engine_bench.cpp): with cycle detection most
// long orbits end early, so few vectors in flight lose fewest lane-iterations
// in a row's last points; four points in flight saturate the x87, while the
// fixed-point chain on scalar registers runs best one point at a time.
RowEngine fastest_engine(ArithPath path) {
  if (simd_switched_off()) return per_point_engine;
  const bool avx2 = cpu_has_avx2();
  if (path == ArithPath::fixed) return avx2 ? fixed_pairs_row_avx2<2, 4, true> : fixed_row_scalar_points;
#if defined(CPLANE_ARITH_SOFTWARE)
  if (avx2) return real_sw_row_avx2<2, true>;
#endif
  return real_row_scalar<4, true>;
}
