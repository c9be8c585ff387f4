// cplane and cplane-sw: the program on the emulated PC, its rows computed by the
// row engines.
#include "control/program_entry.h"
#include "fractal/engines/engine_row_source.h"
#include "pc/run.h"
#include "start/command_line.h"

int main(int argc, char** argv) {
  if (int status; informational_argument(argc, argv, status)) return status;
  install_row_engines();
  return run_on_pc(argc, argv, program_entry);
}
