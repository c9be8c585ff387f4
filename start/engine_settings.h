// The settings of the row engines, as the environment gives them: each read
// once at start-up and handed down to fractal/engines. A value that cannot be
// taken leaves the default and sets `warning` to the line that says so.
#pragma once

#include <string>
#include <vector>

// CPLANE_THREADS: a whole number from 1 (more than max_row_threads is that
// many); 0, the default of every hardware thread, when `setting` is null or
// empty or, with a warning, anything else
// ("CPLANE_THREADS=X: expected a whole number of threads from 1; using all N").
int row_threads_of_setting(const char* setting, std::string& warning);

// CPLANE_SIMD: whether it is "off"; false when it is null or empty or, with a
// warning, anything else ("CPLANE_SIMD=X: expected off; using SIMD where the CPU has it").
bool simd_off_of_setting(const char* setting, std::string& warning);

// Reads both from the environment and hands them to the engines; each warning
// is added to `warnings`.
void take_engine_settings(std::vector<std::string>& warnings);
