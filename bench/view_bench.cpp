// Whole 640 x 480 views through the row source (the engines the program
// chooses, rows ahead on worker threads, rows taken in order as the renderer
// takes them, without drawing), on one thread and on all. Prints Google
// Benchmark's table, then each view's scaling: (one-thread time / all-thread
// time) / threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "common/arith.h"
#include "fractal/engines/engine_row_source.h"
#include "timing_reporter.h"

namespace {

struct View {
  const char* name;
  float hc, vc, range;
  int16_t n;
  char arith_switch;
};

const View views[] = {
    {"set-32767/real", -0.5f, 0.0f, 3.0f, 32767, '0'},
    {"set-32767/fixed", -0.5f, 0.0f, 3.0f, 32767, '1'},
    {"set-1024/real", -0.5f, 0.0f, 3.0f, 1024, '0'},
    {"seahorse-4096/real", -0.7435f, 0.1314f, 0.002f, 4096, '0'},
};

ViewTask task_of(const View& v) {
  ViewTask t{};
  t.plane = plane_mandelbrot;
  t.hc = v.hc, t.vc = v.vc;
  t.width = 640, t.height = 480;
  t.step = v.range / t.width;
  t.aspect = static_cast<float>(t.width * 0.8 / t.height);
  t.centre_col = t.width / 2, t.centre_row = t.height / 2;
  t.iterations = v.n;
  t.arith_switch = v.arith_switch;
  return t;
}

void run_view(benchmark::State& state, const View* v, int threads) {
  EngineRowSource source(threads);
  const ViewTask t = task_of(*v);
  uint8_t bands[row_buffer_size];
  for (auto _ : state) {
    source.begin_view(t);
    for (int16_t row = 0; row < t.height; ++row) benchmark::DoNotOptimize(source.row_bands(row, bands));
    source.end_view();
  }
}

std::string name_of(const View& v, int threads) { return std::string(v.name) + "/threads:" + std::to_string(threads); }

}  // namespace

int main(int argc, char** argv) {
  const int all = std::max(1u, std::thread::hardware_concurrency());
  for (const View& v : views)
    for (int threads : {1, all})
      benchmark::RegisterBenchmark(name_of(v, threads).c_str(), run_view, &v, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.5);
  benchmark::Initialize(&argc, argv);
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s build: whole views on %d threads against one\n", arith_is_extended ? "cplane (x87)" : "cplane-sw",
              all);
  for (const View& v : views) {
    const auto one = reporter.times.find(name_of(v, 1)), many = reporter.times.find(name_of(v, all));
    if (one == reporter.times.end() || many == reporter.times.end()) continue;
    std::printf("  %-22s %8.2f ms  %7.2f ms  scaling %.2f\n", v.name, one->second, many->second,
                one->second / many->second / all);
  }
  return 0;
}
