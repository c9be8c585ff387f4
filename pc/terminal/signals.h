// Signal handling of the terminal presentation. Terminating signals and
// faults restore the terminal and then end the process as the signal would
// have (the shell sees 128 + signal). Suspending (Ctrl-Z) hands the terminal back first and takes it
// again on resume; a resize and a resume are noted for the next refresh.
#pragma once

// Installs the handlers; only once per process.
void install_terminal_signal_handlers();

// True once after the terminal was resized or the process resumed: the
// screen must be drawn again.
bool take_redraw_request();
