// Asks the terminal what it can show: a kitty graphics query, the terminal's
// name and version (XTVERSION, ESC [ > 0 q), the largest sixel image it takes
// (XTSMGRAPHICS, the current and the greatest geometry), the cell size in
// pixels (ESC [ 1 6 t) and the device attributes (ESC [ c), which every
// VT-compatible terminal answers last. Waits for that last answer at most
// `timeout_ms`; keys typed meanwhile are kept, and the scanner that took the
// answers out is handed on to take out those that come later.
#pragma once

#include <string>
#include <vector>

#include "pc/terminal/terminal_replies.h"

// Which of the queries go out besides the cell size and the attributes.
struct ProbeQueries {
  // Not for consoles that would print it, nor for multiplexers (tmux, GNU
  // screen) that take an ESC _ string for a title or a status line.
  bool kitty = true;
  // The version and sixel queries: not for the Linux console, which knows
  // neither and may act on them.
  bool version_and_sixel_limit = true;
};

struct ProbeAnswers {
  bool answered = false;         // the device attributes came
  bool kitty_first = false;      // the kitty query was answered before them
  std::vector<int> attributes;   // their parameters (ESC [ ? 62 ; 4 c gives 62, 4)
  int cell_width = 0;            // pixels; 0 when not told or not plausible
  int cell_height = 0;
  std::string version;           // as told, e.g. "XTerm(379)"; empty when not told
  // The largest sixel image in pixels, the greater of the geometries told;
  // 0 x 0 when not told.
  int sixel_width = 0;
  int sixel_height = 0;
  std::string typed;             // bytes typed during the wait
  // Expects the answers to the queries sent, and holds the start of one cut
  // short by the end of the wait.
  TerminalReplyScanner replies;
};

ProbeAnswers probe_terminal(int in_fd, int out_fd, ProbeQueries queries, int timeout_ms);
