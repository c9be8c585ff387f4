// The bands of a view of any size up to 32767 x 32767, row by row in order,
// computed ahead on worker threads through the fastest row engine of the path,
// as the renderer's row source computes a screen's rows: each row is cut into
// pieces of at most a screen row's columns, each piece a view of its own whose
// centre column is shifted by the piece's first column, so every point's column
// difference, and so its mapping, is the one of the whole row.
//
// At most `slots` rows are held: a worker waits while the row it would compute
// lies that far beyond the rows released. A point the engines cannot take
// without the risk of ending the program (a floating-point overflow) is left
// to compute_points_one_by_one on the caller's thread, in the order of the points.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fractal/render_view.h"
#include "fractal/row_source.h"

class PosterRows {
 public:
  // Starts `threads` workers (at least one) on the view's rows.
  PosterRows(const ViewTask& view, int threads);
  ~PosterRows();  // stops the workers and waits for them
  PosterRows(const PosterRows&) = delete;
  PosterRows& operator=(const PosterRows&) = delete;

  struct Row {
    const uint8_t* bands;  // view.width bands
    int engine_columns;    // columns 0 .. engine_columns-1 are in bands; the rest is the caller's
  };
  // Waits up to `timeout` for row `row` (0, 1, 2, ... in order, each released
  // before the next is asked for); false when it is not ready yet.
  bool wait_for(int row, std::chrono::milliseconds timeout, Row& out);
  // The row's storage may take another row.
  void release(int row);

 private:
  struct Piece {
    int first_col;
    ViewTask task;
    MappedColumns columns;
  };
  struct Slot {
    int row = -1;  // the row the slot holds, -1 while none
    int engine_columns = 0;
    std::vector<uint8_t> bands;
  };

  void work();
  void compute(int row, Slot& slot) const;

  ViewTask view_;
  RowEngine engine_;
  std::vector<Piece> pieces_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable row_ready_, room_;
  int next_row_ = 0;  // the next row a worker takes
  int released_ = 0;  // rows below this one are released
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Fills bands[first_col .. width-1] of `row` as the renderer's own loop does,
// point by point through escape_band on this thread: the row's value, then
// each column's. A store that overflows ends the program as there (a
// ProgramExit from the installed PC).
void compute_points_one_by_one(const ViewTask& view, int row, int first_col, uint8_t* bands);

// The threads a poster uses: every hardware thread.
int poster_threads();
