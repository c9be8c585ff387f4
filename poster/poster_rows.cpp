/*
 * Computes a view's rows ahead of one consumer in a ring of slots shared by worker threads.
 * Workers take row numbers in ascending order under the mutex, compute outside it, and publish a
 * row by storing its number in the slot. The consumer waits for that number, reads the bands and
 * releases the row, which lets the row one ring length later use the same slot.
 */
#include "poster/poster_rows.h"

#include <algorithm>

#include "common/view_state.h"
#include "fractal/escape_band.h"
#include "pc/signals_held.h"

namespace {
// Rows held per worker: enough that a slow row (a piece of the set computed
// to the whole budget) does not keep the others waiting for room.
constexpr int slots_per_worker = 4;
constexpr int least_slots = 32;
}  // namespace

PosterRows::PosterRows(const ViewTask& view, int threads)
    : view_(view), engine_(fastest_engine(path_of_switch(view.arith_switch))) {
  // A piece starting at column 640 of a view centred on 1000 gets centre 360, so its column 0 lies
  // 0 - 360 = -360 from the centre, just as 640 - 1000 does.
  for (int first = 0; first < view.width; first += row_buffer_size) {
    Piece& piece = pieces_.emplace_back();
    piece.first_col = first;
    piece.task = view;
    piece.task.width = static_cast<int16_t>(std::min(row_buffer_size, view.width - first));
    piece.task.centre_col = static_cast<int16_t>(view.centre_col - first);
    piece.columns.map(piece.task);
  }
  threads = std::max(threads, 1);
  slots_.resize(static_cast<size_t>(std::max(least_slots, slots_per_worker * threads)));
  for (Slot& slot : slots_) slot.bands.resize(static_cast<size_t>(view.width));
  // The workers start last because they read pieces_ and the size of slots_ without the mutex;
  // neither vector may change from here on.
  for (int t = 0; t < threads; ++t) workers_.push_back(thread_without_signals([this] { work(); }));
}

PosterRows::~PosterRows() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PosterRows::work() {
  const int slot_count = static_cast<int>(slots_.size());
  for (;;) {
    int row = 0;
    {
      std::unique_lock lock(mutex_);
      // With 32 slots and nothing released, rows 0 to 31 may be taken; row 32 shares slot 0 and
      // waits until released_ is 1.
      room_.wait(lock, [&] { return stopping_ || next_row_ >= view_.height || next_row_ < released_ + slot_count; });
      if (stopping_ || next_row_ >= view_.height) return;
      row = next_row_++;
    }
    Slot& slot = slots_[static_cast<size_t>(row % slot_count)];
    compute(row, slot);
    {
      std::lock_guard lock(mutex_);
      slot.row = row;
    }
    row_ready_.notify_all();
  }
}

void PosterRows::compute(int row, Slot& slot) const {
  slot.engine_columns = view_.width;
  for (const Piece& piece : pieces_) {
    const int16_t done = compute_row(piece.task, engine_, piece.columns, static_cast<int16_t>(row),
                                     slot.bands.data() + piece.first_col);
    // A short piece ends the row, so one number splits done from undone: 10 columns done in the
    // piece at 640 give 650.
    if (done < piece.task.width) {
      slot.engine_columns = piece.first_col + done;
      return;
    }
  }
}

bool PosterRows::wait_for(int row, std::chrono::milliseconds timeout, Row& out) {
  Slot& slot = slots_[static_cast<size_t>(row) % slots_.size()];
  std::unique_lock lock(mutex_);
  if (!row_ready_.wait_for(lock, timeout, [&] { return slot.row == row; })) return false;
  out.bands = slot.bands.data();
  out.engine_columns = slot.engine_columns;
  return true;
}

void PosterRows::release(int row) {
  {
    std::lock_guard lock(mutex_);
    released_ = std::max(released_, row + 1);
  }
  room_.notify_all();
}

void compute_points_one_by_one(const ViewTask& view, int row, int first_col, uint8_t* bands) {
  const bool julia = view.plane == plane_julia;
  const float v = vertical_value(static_cast<int16_t>(row), view.centre_row, view.step, view.aspect, view.vc);
  for (int col = first_col; col < view.width; ++col) {
    const float h = horizontal_value(static_cast<int16_t>(col), view.centre_col, view.step, view.hc);
    const float zr = julia ? h : view.fixed_r, zi = julia ? v : view.fixed_i;
    const float cr = julia ? view.fixed_r : h, ci = julia ? view.fixed_i : v;
    bands[col] = static_cast<uint8_t>(escape_band(zr, zi, cr, ci, view.iterations));
  }
}

int poster_threads() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}
