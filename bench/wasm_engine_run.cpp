// The row engines of a WebAssembly build timed alone, one after the other on
// the same rows, for runs under Node: a view's rows of 640 points (z = 0),
// centred on (centre, 0) with the given range across, at the given budget.
// Prints each engine's time and a digest of its bands, which must agree (and
// in a build with relaxed SIMD whether its multiply-add fuses here).
//
// usage: node cplane-engines-RULE.js [ENGINE|all] [ROWS] [CENTRE] [RANGE] [BUDGET]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fractal/engines/portable_engines.h"
#include "fractal/engines/row_engine.h"

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : "all";
  const int rows = argc > 2 ? std::atoi(argv[2]) : 20;
  const double centre = argc > 3 ? std::atof(argv[3]) : 0.2501;
  const double range = argc > 4 ? std::atof(argv[4]) : 0.0002;
  const auto budget = static_cast<int16_t>(argc > 5 ? std::atoi(argv[5]) : 4096);
  constexpr int width = 640;
  std::vector<float> zr(width, 0.0f), zi(width, 0.0f), cr(width), ci(width);
  for (int k = 0; k < width; ++k) cr[k] = static_cast<float>(centre - range / 2 + range * k / width);
#if defined(CPLANE_ARITH_EXTENDED) && defined(__wasm_relaxed_simd__)
  std::printf("relaxed SIMD's multiply-add %s\n", fused_madd_fuses() ? "fuses" : "does not fuse");
#endif
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
    if (e->path != ArithPath::real || (std::strcmp(only, "all") != 0 && std::strcmp(only, e->name) != 0)) continue;
    std::vector<uint8_t> bands(width);
    uint32_t digest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rows; ++r) {
      const auto row_ci = static_cast<float>(range * 0.75 * (r - rows / 2) / rows);
      for (float& c : ci) c = row_ci;
      RowInputs in;
      in.count = width, in.zr = zr.data(), in.zi = zi.data(), in.cr = cr.data(), in.ci = ci.data(), in.iterations = budget;
      e->run(in, bands.data());
      for (const uint8_t b : bands) digest = digest * 31 + b;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-12s %8.3f s  bands %08x\n", e->name, seconds, static_cast<unsigned>(digest));
  }
}
