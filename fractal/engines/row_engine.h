// Row engines: each fills bands[k] (0 to 31) for every point k of a row with
// exactly the band escape_band gives for that point in this build's rule and
// the row's path. An engine is called only for inputs that cannot end the
// program (see no_fault_bounds.h): it never reports, throws or allocates.
#pragma once

#include <cstdint>

#include "fractal/engines/row_inputs.h"

using RowEngine = void (*)(const RowInputs& row, uint8_t* bands);

struct EngineEntry {
  const char* name;
  ArithPath path;
  RowEngine run;
  bool needs_avx2;
};

// Every engine of this build, for the tests and the benchmarks; the first entry
// of each path is the per-point kernel.
const EngineEntry* engines_begin();
const EngineEntry* engines_end();

// The fastest engine for the path on this processor; the per-point kernel once
// switch_simd_off(true) was called (the start-up's setting).
RowEngine fastest_engine(ArithPath path);
void switch_simd_off(bool off);

// The per-point kernel, one escape_band computation after the other.
void per_point_engine(const RowInputs& row, uint8_t* bands);
