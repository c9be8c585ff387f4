/*
 * Resets the shared records one by one; view_state returns to its member defaults, so
 * display_memory is null until program_entry sets it again.
 */
#include "control/program_state.h"

#include <algorithm>
#include <iterator>

#include "common/view_state.h"
#include "control/program_progress.h"
#include "display/colour_tables.h"
#include "select/crosshair_state.h"

void reset_program_state() {
  view_state = ViewState{};
  restore_builtin_colour_tables();
  std::fill(std::begin(row_buffer), std::end(row_buffer), uint8_t{0});
  view_stage = ViewStage::dialogue;
  dialogue_keys = DialogueKeys{};
  selection_progress = SelectionProgress{};
}
