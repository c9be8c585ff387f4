// Whole 640 x 480 views through the row source (the engines the program
// chooses, rows ahead on worker threads, rows taken in order as the renderer
// takes them, without drawing), on one thread and on all, and the views that
// never settle also on two. Prints Google Benchmark's table, then each view's
// times and scaling: (one-thread time / all-thread time) / threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_views.h"
#include "common/arith.h"
#include "fractal/engines/engine_row_source.h"
#include "smoke_run.h"
#include "timing_reporter.h"

namespace {

struct View {
  BenchView view;
  char arith_switch;
  bool unsettled;  // also measured on two threads, as on a two-core machine
  std::string name() const { return std::string(view.name) + (arith_switch == '1' ? "/fixed" : "/real"); }
};

std::vector<View> views() {
  std::vector<View> all = {
      {{"set-32767", plane_mandelbrot, -0.5f, 0.0f, 3.0f, 0, 0, 32767}, '0', false},
      {{"set-32767", plane_mandelbrot, -0.5f, 0.0f, 3.0f, 0, 0, 32767}, '1', false},
      {{"set-1024", plane_mandelbrot, -0.5f, 0.0f, 3.0f, 0, 0, 1024}, '0', false},
      {{"seahorse-4096", plane_mandelbrot, -0.7435f, 0.1314f, 0.002f, 0, 0, 4096}, '0', false},
  };
  for (const BenchView& v : unsettled_views)
    for (char arith_switch : {'0', '1'}) all.push_back({v, arith_switch, true});
  return all;
}

void run_view(benchmark::State& state, const View v, int threads) {
  EngineRowSource source(threads);
  const ViewTask t = task_of(v.view, v.arith_switch);
  uint8_t bands[row_buffer_size];
  for (auto _ : state) {
    source.begin_view(t);
    for (int16_t row = 0; row < t.height; ++row) benchmark::DoNotOptimize(source.row_bands(row, bands));
    source.end_view();
  }
}

std::string name_of(const View& v, int threads) { return v.name() + "/threads:" + std::to_string(threads); }

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = take_smoke_flag(argc, argv);
  const int all = std::max(1u, std::thread::hardware_concurrency());
  for (const View& v : views()) {
    for (int threads : v.unsettled ? std::vector<int>{1, 2, all} : std::vector<int>{1, all})
      benchmark::RegisterBenchmark(name_of(v, threads).c_str(), run_view, v, threads)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(smoke ? smoke_min_time : 0.5);
  }
  benchmark::Initialize(&argc, argv);
  TimingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%s build: whole views on 1, 2 and %d threads\n", arith_is_extended ? "cplane (x87)" : "cplane-sw",
              all);
  for (const View& v : views()) {
    const auto one = reporter.times.find(name_of(v, 1)), two = reporter.times.find(name_of(v, 2)),
               many = reporter.times.find(name_of(v, all));
    if (one == reporter.times.end() || many == reporter.times.end()) continue;
    char two_text[32] = "        -";
    if (two != reporter.times.end()) std::snprintf(two_text, sizeof two_text, "%9.1f", two->second);
    std::printf("  %-22s %9.1f ms %s ms %9.1f ms  scaling %.2f\n", v.name().c_str(), one->second, two_text,
                many->second, one->second / many->second / all);
  }
  return 0;
}
