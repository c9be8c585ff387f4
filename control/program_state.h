// The program's state as a whole: the view record, the colour tables and the
// row buffer.
#pragma once

// Puts them back to their values at program start (for a second run in one
// process, as the tests do).
void reset_program_state();
