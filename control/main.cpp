// cplane and cplane-sw: the program on the emulated PC.
#include "control/program_entry.h"
#include "pc/run.h"

int main(int argc, char** argv) { return run_on_pc(argc, argv, program_entry); }
