// The renderer's source of row bands through the fastest row engine, with the
// rows after the one being shown computed ahead on worker threads.
//
// Threads: as set_row_threads chose (default: every hardware thread). With one, each row
// is computed on the program's thread when the renderer asks for it. With more,
// that many threads (the program's own, while it waits, and the rest workers)
// take rows in order, at most `lookahead_rows` ahead of the row being shown;
// the renderer still receives rows strictly in order on its own thread, and
// end_view (the stop key, the end of the view, or the program ending) discards
// the rows computed ahead. The workers start with the first view and wait
// between views; nothing is allocated per row or per view.
//
// A row is handed over only up to its first column whose mapping or kernel
// might end the program; the renderer computes the rest itself, so that a
// floating-point overflow is raised on the program's thread, at its point.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "common/types.h"
#include "fractal/engines/row_engine.h"
#include "fractal/render_view.h"

// The stored horizontal values of a view's columns, up to the first whose
// mapping would end the program, and beside each the pair the plane does not vary.
struct MappedColumns {
  float values[row_buffer_size];
  float fixed_r[row_buffer_size], fixed_i[row_buffer_size];
  int16_t count = 0;       // columns 0 .. count-1 map without overflow
  double magnitude = 0.0;  // the largest |value| among them; NaN if one is NaN
  void map(const ViewTask& view);
};

class EngineRowSource : public RowBandSource {
 public:
  // As many rows as the tallest screen (mode 18): within a screen no worker
  // waits for room, so a row that the renderer's thread is computing while it
  // waits never holds the workers up. Taller views, which no screen has, wait.
  static constexpr int lookahead_rows = 480;

  // threads <= 0: as set_row_threads has chosen when the first view begins (the
  // process's source exists before the settings are read), else the
  // hardware's thread count.
  explicit EngineRowSource(int threads = 0);
  ~EngineRowSource() override;

  void begin_view(const ViewTask& view) override;
  int16_t row_bands(int16_t row, uint8_t* bands) override;
  void end_view() override;

  int threads();

 private:
  struct Slot {
    std::atomic<int> ready_row{-1};  // the row whose bands the slot holds
    int16_t count = 0;
    uint8_t bands[row_buffer_size];
  };

  // Workers are woken for room only every this many rows shown.
  static constexpr int room_batch = 16;

  void settle_threads();
  void start_view_on_workers();
  void finish_view_on_workers();
  void worker_main();
  void work_on_view(uint32_t view_number);
  void wait_for_room(int row, uint32_t view_number);
  void wait_for_row(Slot& slot, int row);
  bool compute_a_row_ahead(int shown_row);
  void compute_into_slot(int row);

  const int asked_threads_;
  int threads_ = 0;  // 0 until settled
  ViewTask view_{};
  RowEngine engine_ = nullptr;
  MappedColumns columns_;

  std::unique_ptr<Slot[]> slots_;
  std::vector<std::thread> workers_;
  std::atomic<uint32_t> views_started_{0};  // bumped, and the workers woken, as a view starts
  std::atomic<uint32_t> running_view_{0};   // the number of the view being drawn; 0 between views
  std::atomic<int> busy_workers_{0};        // workers inside a view
  std::atomic<bool> quitting_{false};
  std::atomic<int> next_row_{0};
  std::atomic<int> shown_rows_{0};  // rows the renderer has taken
  std::atomic<int> room_waiters_{0};
  std::atomic<int> renderer_waits_for_{-1};  // the row the renderer sleeps for, else -1
};

// Computes the bands of columns 0 .. k-1 of a row of `view` with `engine` and
// returns k: columns.count, or the first column whose mapping or point might
// end the program.
int16_t compute_row(const ViewTask& view, RowEngine engine, const MappedColumns& columns, int16_t row,
                    uint8_t* bands);

// The most threads set_row_threads takes.
inline constexpr int max_row_threads = 256;

// The threads engine_row_source() will compute rows on, chosen before its
// first use (the start-up's setting), at most max_row_threads; 0: every
// hardware thread.
void set_row_threads(int threads);

// The process's source, installed into the renderer by install_row_engines().
EngineRowSource& engine_row_source();
void install_row_engines();
