// Row engines against the plain per-point loop, one core. Each view's sampled
// rows run through the plain loop (plain_loop.h), the per-point kernel and
// every engine of the build, per path. Prints Google Benchmark's table, then
// for each view and path the time per iteration and the speed-up over the plain
// loop measured in the same run (processor time, so that time the process
// waited for its core on a busy machine does not count), and how many iterations exact cycle detection
// saves on those rows. Every engine's bands, and the plain loop's, are compared
// with the per-point kernel's; a difference is reported and fails the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench_views.h"
#include "common/arith.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"
#include "fractal/engines/scalar/scalar_kernels.h"
#include "fractal/escape_band.h"
#include "plain_loop.h"
#include "smoke_run.h"
#include "timing_reporter.h"

namespace {

// Some rows of a view, mapped as the renderer maps them.
struct Workload {
  BenchView view;
  std::vector<int16_t> sampled_rows;
  std::vector<std::vector<float>> zr, zi, cr, ci;
  int rows() const { return static_cast<int>(cr.size()); }
  RowInputs row(int r, ArithPath path) const {
    RowInputs in;
    in.count = static_cast<int>(cr[r].size());
    in.zr = zr[r].data(), in.zi = zi[r].data(), in.cr = cr[r].data(), in.ci = ci[r].data();
    in.iterations = view.n;
    in.path = path;
    return in;
  }
};

void map_rows(Workload& w) {
  const ViewTask t = task_of(w.view, '0');
  const bool julia = t.plane == plane_julia;
  for (int16_t row : w.sampled_rows) {
    const float v = vertical_value(row, t.centre_row, t.step, t.aspect, t.vc);
    std::vector<float> h(t.width);
    for (int16_t col = 0; col < t.width; ++col) h[col] = horizontal_value(col, t.centre_col, t.step, t.hc);
    const std::vector<float> vs(t.width, v), fr(t.width, t.fixed_r), fi(t.width, t.fixed_i);
    w.zr.push_back(julia ? h : fr);
    w.zi.push_back(julia ? vs : fi);
    w.cr.push_back(julia ? fr : h);
    w.ci.push_back(julia ? fi : vs);
  }
}

std::vector<int16_t> every_nth_row(int n) {
  std::vector<int16_t> rows;
  for (int row = 0; row < 480; row += n) rows.push_back(static_cast<int16_t>(row));
  return rows;
}

// The rows of the views that never settle where orbits are longest and cycle
// detection saves least (found by counting every eighth row of each view).
const std::vector<int16_t> unsettled_rows[] = {
    {224, 232, 248, 256},  // cusp: next to the real axis, nearly every point at the budget
    {280, 288, 432, 440},  // boundary zoom: the rows of most iterations
    {160, 200, 280, 320},  // Julia set: the rows of most iterations
};
static_assert(std::size(unsettled_rows) == std::size(unsettled_views));

std::vector<Workload>& workloads() {
  static std::vector<Workload> all = [] {
    std::vector<Workload> w = {
        // Heavy views where cycle detection ends most long orbits.
        {{"set-1024", plane_mandelbrot, -0.5f, 0.0f, 3.0f, 0, 0, 1024}, every_nth_row(8), {}, {}, {}, {}},
        {{"set-32767", plane_mandelbrot, -0.5f, 0.0f, 3.0f, 0, 0, 32767}, every_nth_row(16), {}, {}, {}, {}},
        {{"seahorse-4096", plane_mandelbrot, -0.7435f, 0.1314f, 0.002f, 0, 0, 4096}, every_nth_row(16), {}, {}, {}, {}},
    };
    for (size_t k = 0; k < std::size(unsettled_views); ++k)
      w.push_back({unsettled_views[k], unsettled_rows[k], {}, {}, {}, {}});
    for (Workload& x : w) map_rows(x);
    return w;
  }();
  return all;
}

const EngineEntry plain_loop = {"plain", ArithPath::real, plain_loop_row, false};

std::string path_name(ArithPath path) { return path == ArithPath::fixed ? "fixed" : "real"; }
std::string bench_name(const Workload& w, ArithPath path, const EngineEntry& e) {
  return std::string(w.view.name) + "/" + path_name(path) + "/" + e.name;
}

// The bands of each benchmark's last pass, by benchmark name, for the check.
std::map<std::string, std::vector<uint8_t>>& bands_of_runs() {
  static std::map<std::string, std::vector<uint8_t>> all;
  return all;
}

void run_engine(benchmark::State& state, const EngineEntry* engine, const Workload* w, ArithPath path) {
  std::vector<uint8_t> bands(static_cast<size_t>(w->rows()) * 640);
  for (auto _ : state) {
    for (int r = 0; r < w->rows(); ++r) {
      engine->run(w->row(r, path), bands.data() + r * 640);
      benchmark::DoNotOptimize(bands.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * w->rows() * 640);
  bands_of_runs()[bench_name(*w, path, *engine)] = bands;
}

// Iterations of the sampled rows: point by point without cycle detection (the
// plain loop's, where an escape takes one iteration more than its count), and
// through the scalar kernels, which detect cycles after every iteration.
struct Iterations {
  int64_t plain = 0, with_cycles = 0;
};

template <class Kernel>
Iterations iterations_of(const Workload& w, ArithPath path) {
  Iterations total;
  for (int r = 0; r < w.rows(); ++r) {
    const RowInputs row = w.row(r, path);
    for (int k = 0; k < row.count; ++k) {
      const int16_t count = path == ArithPath::fixed
                                ? plain_fixed_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations)
                                : plain_real_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.iterations);
      total.plain += count < row.iterations ? count + 1 : row.iterations;
      typename Kernel::State s;
      Kernel::start(s, row, k);
      do ++total.with_cycles;
      while (!Kernel::step(s));
    }
  }
  return total;
}

// The engines measured for a path: the plain loop, then the build's table
// (the per-point kernel first).
std::vector<const EngineEntry*> engines_of(ArithPath path) {
  std::vector<const EngineEntry*> list = {&plain_loop};
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e)
    if (e->path == path) list.push_back(e);
  return list;
}

// Prints each view's times against the plain loop; returns false when some
// engine's bands differ from the per-point kernel's.
bool print_results(const TimingReporter& reporter) {
  bool all_equal = true;
  std::printf("\n%s build, one core: processor time, time per iteration (iterations of the plain loop) and "
              "speed-up over the plain loop in the same run\n",
              arith_is_extended ? "cplane (x87)" : "cplane-sw");
  for (const Workload& w : workloads())
    for (ArithPath path : {ArithPath::real, ArithPath::fixed}) {
      const auto base = reporter.cpu_times.find(bench_name(w, path, plain_loop));
      if (base == reporter.cpu_times.end()) continue;
      const Iterations its = path == ArithPath::fixed ? iterations_of<FixedKernel>(w, path)
                                                      : iterations_of<RealKernel>(w, path);
      std::printf("  %s/%s: %d rows, %lld iterations, %lld with cycle detection (%.2fx fewer)\n", w.view.name,
                  path_name(path).c_str(), w.rows(), static_cast<long long>(its.plain),
                  static_cast<long long>(its.with_cycles), double(its.plain) / double(its.with_cycles));
      auto& reference = bands_of_runs()[bench_name(w, path, *engines_of(path)[1])];
      if (reference.empty()) {  // the per-point kernel was filtered out: its bands, untimed
        reference.resize(static_cast<size_t>(w.rows()) * 640);
        for (int r = 0; r < w.rows(); ++r) per_point_engine(w.row(r, path), reference.data() + r * 640);
      }
      for (const EngineEntry* e : engines_of(path)) {
        const std::string name = bench_name(w, path, *e);
        const auto t = reporter.cpu_times.find(name);
        if (t == reporter.cpu_times.end()) continue;
        const bool equal = bands_of_runs()[name] == reference;
        all_equal = all_equal && equal;
        std::printf("    %-14s %10.2f ms %8.3f ns/iteration %7.2fx%s\n", e->name, t->second,
                    t->second * 1e6 / double(its.plain), base->second / t->second,
                    equal ? "" : "   BANDS DIFFER FROM THE PER-POINT KERNEL");
      }
    }
  return all_equal;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = take_smoke_flag(argc, argv);
  const bool avx2 = cpu_has_avx2();
  for (const Workload& w : workloads())
    for (ArithPath path : {ArithPath::real, ArithPath::fixed})
      for (const EngineEntry* e : engines_of(path)) {
        if (e->needs_avx2 && !avx2) continue;
        // The slow runs at deep budgets are repeatable enough in a short time.
        auto* b = benchmark::RegisterBenchmark(bench_name(w, path, *e).c_str(), run_engine, e, &w, path);
        b->Unit(benchmark::kMillisecond)->MinTime(smoke ? smoke_min_time : w.view.n > 2048 ? 0.2 : 0.5);
      }
  benchmark::Initialize(&argc, argv);
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return print_results(reporter) ? 0 : 1;
}
