// Asks the terminal what it can show: a kitty graphics query, the cell size
// in pixels (ESC [ 1 6 t) and the device attributes (ESC [ c), which every
// VT-compatible terminal answers last. Waits for that last answer at most
// `timeout_ms`; keys typed meanwhile are kept.
#pragma once

#include <string>
#include <vector>

struct ProbeAnswers {
  bool answered = false;         // the device attributes came
  bool kitty_first = false;      // the kitty query was answered before them
  std::vector<int> attributes;   // their parameters (ESC [ ? 62 ; 4 c gives 62, 4)
  int cell_width = 0;            // pixels; 0 when not told or not plausible
  int cell_height = 0;
  std::string typed;             // bytes typed during the wait
};

// `ask_kitty` false leaves out the kitty query (for consoles that would print it).
ProbeAnswers probe_terminal(int in_fd, int out_fd, bool ask_kitty, int timeout_ms);
