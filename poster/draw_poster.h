// Draws a poster's view into a new PNG file in a directory: the rows streamed
// from the row computation through the colour of each band into the file as
// they come, so memory stays small at any size. The file is written to a
// hidden temporary file in the directory and named only when whole, never in
// place of anything (pc/new_file.h): a stop, a write failure or a point that
// ends the program leaves no file.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "poster/poster_view.h"
#include "poster/progress_bar.h"

struct DrawOutcome {
  enum Kind { written, stopped, program_ended, failed } kind = failed;
  std::string name;    // the file's name in the directory: the one written, or the one that could not be
  std::string reason;  // failed: the system's or libpng's words; program_ended: the program's message
  int row = 0;         // program_ended: the row where the program ended
};

struct DrawTarget {
  int dir_fd = -1;
  // The name of the attempt (0, 1, ...): a name taken by another entry moves
  // the file to the next; "" when there is no other name to try.
  std::function<std::string(int attempt)> name;
};

// Draws `view` with `threads` threads. `stop` is polled at least every fifth
// of a second; when it is non-zero the drawing stops.
DrawOutcome draw_poster(const PosterView& view, const DrawTarget& target, int threads,
                        const std::atomic<int>& stop, ProgressBar& bar);
