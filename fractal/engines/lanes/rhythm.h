// The rhythm every vector row engine keeps, so that their counts of work and
// their benchmarks compare: a lane runs window_steps iterations between checks
// of its state (a window), looks for cycles every cycle_interval iterations
// (windows_per_cycle_check windows), and ended lanes are refilled in batches of
// refill_batch(lanes) lanes. Compile-time values only: an engine compiled for
// AVX2 shares no code with baseline code through this header.
#pragma once

// Iterations a window: checks and bookkeeping are paid once per window.
constexpr int window_steps = 4;
// Cycles are looked for every 16 iterations: where no orbit settles, the
// comparisons and saves would otherwise cost a fifth of the time, and a cycle
// is found at most a few saving intervals later.
constexpr int cycle_interval = 16;
constexpr int windows_per_cycle_check = cycle_interval / window_steps > 0 ? cycle_interval / window_steps : 1;

// Leaving the vector loop to refill costs more than a few lanes idling for a
// few iterations: the loop runs until a quarter of the lanes (at least one)
// are done.
constexpr int refill_batch(int lanes) { return lanes / 4 > 0 ? lanes / 4 : 1; }
