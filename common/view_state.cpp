#include "common/view_state.h"

#include <algorithm>
#include <iterator>

#include "display/colour_tables.h"

ViewState view_state;
ColourTable colour_tables[colour_table_count];
RowBuffer row_buffer;

void reset_program_state() {
  view_state = ViewState{};
  for (int t = 0; t < colour_table_count; ++t)
    std::copy(std::begin(builtin_colour_tables[t]), std::end(builtin_colour_tables[t]), colour_tables[t]);
  std::fill(std::begin(row_buffer), std::end(row_buffer), uint8_t{0});
}

namespace {
// The colour tables start with their built-in values. builtin_colour_tables is a
// constant, so it is ready before any dynamic initialisation.
const bool tables_initialised = (reset_program_state(), true);
}  // namespace
