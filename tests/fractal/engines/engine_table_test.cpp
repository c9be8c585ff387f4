// The table of row engines: what the benchmarks, the Node runner and the
// engine choice take from it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"

namespace {

class EngineTable : public testing::TestWithParam<ArithPath> {};

// The benchmarks key their results, and the Node runner picks its engine, by
// label and path: a label used twice would hide one engine behind another.
TEST_P(EngineTable, LabelsAreUniqueWithinAPath) {
  std::set<std::string> seen;
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
    if (e->path != GetParam()) continue;
    EXPECT_TRUE(seen.insert(e->name).second) << e->name << " twice";
  }
  EXPECT_GE(seen.size(), 2u);
}

// The first engine of each path is the per-point kernel, the reference of
// every comparison.
TEST_P(EngineTable, TheFirstEngineOfThePathIsThePerPointKernel) {
  const EngineEntry* first = engines_begin();
  while (first != engines_end() && first->path != GetParam()) ++first;
  ASSERT_NE(first, engines_end());
  EXPECT_EQ(first->run, per_point_engine);
  EXPECT_STREQ(first->name, "per-point");
  EXPECT_FALSE(first->needs_avx2);
}

// Labels read family, instruction set, lanes; an engine runs only where its
// table entry says the processor has AVX2, so the label's instruction set and
// the entry's flag must agree.
TEST_P(EngineTable, LabelsNameFamilyInstructionSetAndLanes) {
  const std::regex scheme("(checked|windows|fixed|scalar)-(avx2|simd128|relaxed|portable)-[0-9]+(x[0-9]+)?");
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
    if (e->path != GetParam() || e->run == per_point_engine) continue;
    std::cmatch m;
    ASSERT_TRUE(std::regex_match(e->name, m, scheme)) << e->name;
    EXPECT_EQ(m[2] == "avx2", e->needs_avx2) << e->name;
  }
}

// The engine the program runs is one of the table's, for its path, so the
// tests that run every engine of the table also test it.
TEST_P(EngineTable, TheFastestEngineIsInTheTableForItsPath) {
  const RowEngine fastest = fastest_engine(GetParam());
  bool found = false;
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e)
    found = found || (e->path == GetParam() && e->run == fastest);
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Paths, EngineTable, testing::Values(ArithPath::real, ArithPath::fixed),
                         [](const auto& info) { return info.param == ArithPath::real ? "Real" : "Fixed"; });

}  // namespace
