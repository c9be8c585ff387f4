#include "control/program_state.h"

#include <algorithm>
#include <iterator>

#include "common/view_state.h"
#include "display/colour_tables.h"

void reset_program_state() {
  view_state = ViewState{};
  restore_builtin_colour_tables();
  std::fill(std::begin(row_buffer), std::end(row_buffer), uint8_t{0});
}
