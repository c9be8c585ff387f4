// Whole 640 x 480 views through the row source (the engines the program
// chooses, rows ahead on worker threads, rows taken in order as the renderer
// takes them, without drawing), on one thread and on all, and the views that
// never settle also on two. Prints Google Benchmark's table, then each view's
// times and scaling: (one-thread time / all-thread time) / threads; and, for
// the run on all threads, where the rest of the threads' time went: the work
// took more processor time than on one thread, threads waited to be run (the
// machine busy with other work), or they were idle (waiting for a row or for
// room ahead, or done while the last rows were computed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_views.h"
#include "common/arith.h"
#include "fractal/row_source.h"
#include "smoke_run.h"
#include "thread_times.h"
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

std::string name_of(const View& v, int threads) { return v.name() + "/threads:" + std::to_string(threads); }

// Per pass of each benchmark's last run, by name: its threads' time on a
// processor and waiting to be run.
std::map<std::string, ThreadTimes>& thread_times_of_runs() {
  static std::map<std::string, ThreadTimes> all;
  return all;
}

void run_view(benchmark::State& state, const View v, int threads) {
  EngineRowSource source(threads);
  const ViewTask t = task_of(v.view, v.arith_switch);
  uint8_t bands[row_buffer_size];
  const ThreadTimes before = read_thread_times();
  for (auto _ : state) {
    source.begin_view(t);
    for (int16_t row = 0; row < t.height; ++row) benchmark::DoNotOptimize(source.row_bands(row, bands));
    source.end_view();
  }
  const ThreadTimes after = read_thread_times();  // the workers still alive
  const auto passes = static_cast<double>(state.iterations());
  ThreadTimes& per_pass = thread_times_of_runs()[name_of(v, threads)];
  per_pass.on_cpu_ms = (after.on_cpu_ms - before.on_cpu_ms) / passes;
  per_pass.waiting_ms = (after.waiting_ms - before.waiting_ms) / passes;
  per_pass.available = after.available;
}

// Where the all-thread run's thread time (threads x wall time) went, as shares
// of it: the one-thread run's processor time, the processor time beyond that,
// waiting to be run, and idle. The first is the scaling measured by processor time.
void print_time_shares(const std::string& one_name, const std::string& many_name, double many_wall, int threads) {
  const ThreadTimes one = thread_times_of_runs()[one_name], many = thread_times_of_runs()[many_name];
  if (!one.available || !many.available) return;
  const double total = many_wall * threads;
  const double idle = total - many.on_cpu_ms - many.waiting_ms;
  std::printf("  %22s of %d threads' time: one thread's work %.2f, more work %.2f, waiting to run %.2f, idle %.2f\n",
              "", threads, one.on_cpu_ms / total, (many.on_cpu_ms - one.on_cpu_ms) / total, many.waiting_ms / total,
              idle / total);
}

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
    print_time_shares(name_of(v, 1), name_of(v, all), many->second, all);
  }
  return 0;
}
