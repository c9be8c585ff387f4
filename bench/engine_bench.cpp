// Row engines against the per-point kernel, one core, on views of the whole
// set and a deep zoom. Prints Google Benchmark's table, then each engine's
// speed-up over the per-point kernel measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/arith.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"
#include "fractal/engines/scalar_kernels.h"
#include "fractal/escape_band.h"
#include "timing_reporter.h"

namespace {

// A 640 x 480 view sampled every `row_step` rows, mapped as the renderer maps it.
struct Workload {
  const char* name;
  float hc, vc, range;
  int16_t n;
  int row_step;
  std::vector<std::vector<float>> zr, zi, cr, ci;
};

void map_rows(Workload& w) {
  const int16_t width = 640, height = 480;
  const float step = w.range / width;
  const float aspect = static_cast<float>(width * 0.8 / height);
  for (int16_t row = 0; row < height; row = static_cast<int16_t>(row + w.row_step)) {
    const float v = static_cast<float>(w.vc - (widen(static_cast<int16_t>(row - height / 2)) * step) * aspect);
    std::vector<float> h(width);
    for (int16_t col = 0; col < width; ++col)
      h[col] = static_cast<float>(widen(static_cast<int16_t>(col - width / 2)) * step + w.hc);
    w.cr.push_back(h);
    w.ci.push_back(std::vector<float>(width, v));
    w.zr.push_back(std::vector<float>(width, 0.0f));
    w.zi.push_back(std::vector<float>(width, 0.0f));
  }
}

std::vector<Workload>& workloads() {
  static std::vector<Workload> all = [] {
    std::vector<Workload> w = {
        {"set-1024", -0.5f, 0.0f, 3.0f, 1024, 8, {}, {}, {}, {}},
        {"set-32767", -0.5f, 0.0f, 3.0f, 32767, 16, {}, {}, {}, {}},
        {"seahorse-4096", -0.7435f, 0.1314f, 0.002f, 4096, 16, {}, {}, {}, {}},
        // Views whose orbits neither escape soon nor repeat: next to the cusp,
        // and a boundary zoom; few rows, as the per-point kernel is slow here.
        {"cusp-32767", 0.2501f, 0.0f, 0.0002f, 32767, 48, {}, {}, {}, {}},
        {"boundary-32767", -0.7453f, 0.1127f, 0.0001f, 32767, 48, {}, {}, {}, {}},
    };
    for (Workload& x : w) map_rows(x);
    return w;
  }();
  return all;
}

void run_engine(benchmark::State& state, const EngineEntry* engine, const Workload* w) {
  std::vector<uint8_t> bands(640);
  int64_t points = 0;
  for (auto _ : state) {
    for (size_t r = 0; r < w->cr.size(); ++r) {
      RowInputs row;
      row.count = 640;
      row.zr = w->zr[r].data(), row.zi = w->zi[r].data(), row.cr = w->cr[r].data(), row.ci = w->ci[r].data();
      row.n = w->n;
      row.path = engine->path;
      engine->run(row, bands.data());
      benchmark::DoNotOptimize(bands.data());
      points += row.count;
    }
  }
  state.SetItemsProcessed(points);
}

std::string bench_name(const Workload& w, const EngineEntry& e) {
  return std::string(w.name) + (e.path == ArithPath::fixed ? "/fixed/" : "/real/") + e.name;
}

// Iterations a workload takes point by point: through the per-point kernel
// (without cycle detection; an escape takes one iteration more than its count)
// and through the scalar kernels, which detect cycles after every iteration.
struct Iterations {
  int64_t plain = 0, with_cycles = 0;
};

template <class Kernel>
Iterations iterations_of(const Workload& w, ArithPath path) {
  Iterations total;
  for (size_t r = 0; r < w.cr.size(); ++r) {
    RowInputs row;
    row.count = 640;
    row.zr = w.zr[r].data(), row.zi = w.zi[r].data(), row.cr = w.cr[r].data(), row.ci = w.ci[r].data();
    row.n = w.n;
    row.path = path;
    for (int k = 0; k < row.count; ++k) {
      const int16_t count = path == ArithPath::fixed
                                ? fixed_escape_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.n)
                                : real_escape_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.n);
      total.plain += count < row.n ? count + 1 : row.n;
      typename Kernel::State s;
      Kernel::start(s, row, k);
      do ++total.with_cycles;
      while (!Kernel::step(s));
    }
  }
  return total;
}

void print_iteration_savings() {
  std::printf("\niterations point by point, without and with exact cycle detection\n");
  for (const Workload& w : workloads()) {
    const Iterations real = iterations_of<RealKernel>(w, ArithPath::real);
    const Iterations fixed = iterations_of<FixedKernel>(w, ArithPath::fixed);
    std::printf("  %-16s real %12lld -> %10lld (%6.1fx fewer)   fixed %12lld -> %10lld (%6.1fx fewer)\n", w.name,
                static_cast<long long>(real.plain), static_cast<long long>(real.with_cycles),
                double(real.plain) / double(real.with_cycles), static_cast<long long>(fixed.plain),
                static_cast<long long>(fixed.with_cycles), double(fixed.plain) / double(fixed.with_cycles));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool avx2 = cpu_has_avx2();
  for (const Workload& w : workloads())
    for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
      if (e->needs_avx2 && !avx2) continue;
      // The per-point kernel at deep budgets is slow; a short minimum time is enough.
      auto* b = benchmark::RegisterBenchmark(bench_name(w, *e).c_str(), run_engine, e, &w);
      b->Unit(benchmark::kMillisecond)->MinTime(w.n > 2048 ? 0.2 : 0.5);
    }
  benchmark::Initialize(&argc, argv);
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%s build: speed-up over the per-point kernel (same path, same run, one core)\n",
              arith_is_extended ? "cplane (x87)" : "cplane-sw");
  for (const Workload& w : workloads())
    for (ArithPath path : {ArithPath::real, ArithPath::fixed}) {
      const EngineEntry* first = nullptr;
      for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e)
        if (e->path == path && !first) first = e;
      auto base = reporter.times.find(bench_name(w, *first));
      if (base == reporter.times.end()) continue;
      for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
        auto t = reporter.times.find(bench_name(w, *e));
        if (e->path != path || t == reporter.times.end()) continue;
        std::printf("  %-40s %8.2f ms  %7.2fx\n", bench_name(w, *e).c_str(), t->second, base->second / t->second);
      }
    }
  print_iteration_savings();
  return 0;
}
