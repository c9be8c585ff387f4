/*
 * Stores the switch and the display memory pointer before the dialogue and the view loop, whose
 * Hercules set-up writes through that pointer.
 */
#include "control/program_entry.h"

#include "common/view_state.h"
#include "control/setup_dialogue.h"
#include "control/view_loop.h"
#include "pc/platform.h"

void program_entry(int argc, char** argv) {
  view_state.arith_switch = argc > 1 && argv[1] != nullptr ? argv[1][0] : 0;
  view_state.display_memory = display_memory_at(0xB000, 0);
  run_setup_dialogue();
  run_view_loop();
  set_video_mode(-1);
  exit_program(0);
}
