// The software extended type against long double on this machine, one core:
// each operation's throughput (independent operations over arrays of the
// program's values) and latency (a chain of dependent ones), in ns per
// operation; and two rows of the cusp view (0.2501, 0, range 0.0002, budget
// 32767) through the real path's engines on the software type: the middle row,
// on the real axis, where every point escapes after a few hundred to a few
// thousand iterations, and row 224 beside it, where nearly every point runs to
// the budget (or to a cycle).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_views.h"
#include "common/arith.h"
#include "common/soft_extended.h"
#include "fractal/engines/row_engine.h"

namespace {

constexpr int operands = 1024;

// Values of the magnitudes the kernel computes with, from floats and doubles.
template <class T>
std::vector<T> values(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> v(-2.5, 2.5);
  std::vector<T> out;
  for (int k = 0; k < operands; ++k) out.push_back(k % 2 ? T(static_cast<float>(v(random))) : T(v(random)));
  return out;
}

template <class T, class Op>
void throughput(benchmark::State& state, Op op) {
  const std::vector<T> a = values<T>(1), b = values<T>(2);
  std::vector<T> r(operands);
  for (auto _ : state) {
    for (int k = 0; k < operands; ++k) r[k] = op(a[k], b[k]);
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * operands);
}

// x <- op(x, b[k]), each operation waiting for the one before.
template <class T, class Op>
void latency(benchmark::State& state, Op op) {
  const std::vector<T> b = values<T>(2);
  T x = T(1.0);
  for (auto _ : state) {
    for (int k = 0; k < operands; ++k) x = op(x, b[k]);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * operands);
}

auto add = [](auto a, auto b) { return a + b; };
auto multiply = [](auto a, auto b) { return a * b; };
// Kept near 1 so that a chain of them stays normal.
auto multiply_near_one = [](auto a, auto b) { return a * b * 0.5 + 0.75; };
auto compare = [](auto a, auto b) { return a > b ? a : b; };
auto store_float = [](auto a, auto b) { return decltype(a)(static_cast<float>(a + b)); };

// Each operation on both types, throughput then latency.
template <class Op>
void register_operation(const std::string& name, Op op, bool chain) {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark(("throughput/" + name + "/long_double").c_str(), throughput<long double, Op>, op);
  RegisterBenchmark(("throughput/" + name + "/soft").c_str(), throughput<SoftExtended, Op>, op);
  if (!chain) return;
  RegisterBenchmark(("latency/" + name + "/long_double").c_str(), latency<long double, Op>, op);
  RegisterBenchmark(("latency/" + name + "/soft").c_str(), latency<SoftExtended, Op>, op);
}

// A row of the cusp view, as the renderer maps it.
struct CuspRow {
  std::vector<float> zr, zi, cr, ci;
  RowInputs inputs() const {
    RowInputs in;
    in.count = static_cast<int>(cr.size());
    in.zr = zr.data(), in.zi = zi.data(), in.cr = cr.data(), in.ci = ci.data();
    in.iterations = unsettled_views[0].n;
    return in;
  }
};

CuspRow cusp_row(int16_t row) {
  const ViewTask t = task_of(unsettled_views[0], '0');
  CuspRow r;
  const float v = vertical_value(row, t.centre_row, t.step, t.aspect, t.vc);
  for (int16_t col = 0; col < t.width; ++col) {
    r.zr.push_back(0), r.zi.push_back(0);
    r.cr.push_back(horizontal_value(col, t.centre_col, t.step, t.hc)), r.ci.push_back(v);
  }
  return r;
}

void cusp_row_through(benchmark::State& state, const EngineEntry* engine, int16_t row) {
  const CuspRow points = cusp_row(row);
  std::vector<uint8_t> bands(640);
  for (auto _ : state) {
    engine->run(points.inputs(), bands.data());
    benchmark::DoNotOptimize(bands.data());
  }
  state.SetItemsProcessed(state.iterations() * 640);
}

const int registered = [] {
  register_operation("add", add, true);
  register_operation("multiply", multiply, false);
  register_operation("multiply_add", multiply_near_one, true);
  register_operation("compare", compare, false);
  register_operation("add_and_store_float", store_float, false);
  for (int16_t row : {int16_t{240}, int16_t{224}})
    for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e)
      if (e->path == ArithPath::real && !e->needs_avx2)
        benchmark::RegisterBenchmark(("cusp-row-" + std::to_string(row) + "/" + e->name).c_str(), cusp_row_through,
                                     e, row)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.1);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
