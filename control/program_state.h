// The program's state as a whole: the view record, the colour tables, the
// row buffer, and what the view loop, the dialogue and the selection record.
#pragma once

// Puts them back to their values at program start (for a second run in one
// process, as the tests do).
void reset_program_state();
