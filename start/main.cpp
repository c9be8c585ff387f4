// cplane and cplane-sw: the program on the emulated PC, its rows computed by the
// row engines. CPLANE_PROGRAM_NAME is the executable's name, for its messages.
#include "control/program_entry.h"
#include "fractal/row_source.h"
#include "pc/user_message.h"
#include "start/command_line.h"
#include "start/run_on_pc.h"
#include "start/signal_policy.h"

int main(int argc, char** argv) {
  if (int status; informational_argument(argc, argv, status)) return status;
  set_program_name(CPLANE_PROGRAM_NAME);
  install_signal_policy();
  install_row_engines();
  return run_on_pc(argc, argv, program_entry);
}
