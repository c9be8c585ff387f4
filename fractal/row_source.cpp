#include "fractal/row_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "fractal/engines/no_fault_bounds.h"
#include "fractal/store_faults.h"
#include "pc/signals_held.h"

namespace {

int chosen_threads = 0;  // set_row_threads

int default_threads() {
  if (chosen_threads > 0) return chosen_threads;
  const unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? static_cast<int>(hw) : 1;
}

}  // namespace

namespace {

// The larger magnitude; NaN when either is NaN (std::max would drop it).
double magnitude_max(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return NAN;
  return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

void MappedColumns::map(const ViewTask& view) {
  const int16_t width = std::clamp<int16_t>(view.width, 0, row_buffer_size);
  count = 0;
  magnitude = 0.0;
  for (int16_t col = 0; col < width; ++col) {
    const auto h = horizontal_value_wide(col, view.centre_col, view.step, view.hc);
    if (store_float_faults(h)) break;
    values[col] = static_cast<float>(h);
    magnitude = magnitude_max(magnitude, values[col]);
    count = static_cast<int16_t>(col + 1);
  }
  std::fill_n(fixed_r, count, view.fixed_r);
  std::fill_n(fixed_i, count, view.fixed_i);
}

int16_t compute_row(const ViewTask& view, RowEngine engine, const MappedColumns& columns, int16_t row,
                    uint8_t* bands) {
  const auto v_wide = vertical_value_wide(row, view.centre_row, view.step, view.aspect, view.vc);
  if (store_float_faults(v_wide)) return 0;
  const float v = static_cast<float>(v_wide);
  const bool julia = view.plane == plane_julia;
  const ArithPath path = path_of_switch(view.arith_switch);

  // Only the row's vertical value is new; the columns' values and the pair the
  // plane does not vary were laid out once for the view.
  float v_values[row_buffer_size];
  int16_t k = columns.count;
  std::fill_n(v_values, k, v);
  const float* const zr = julia ? columns.values : columns.fixed_r;
  const float* const zi = julia ? v_values : columns.fixed_i;
  const float* const cr = julia ? columns.fixed_r : columns.values;
  const float* const ci = julia ? columns.fixed_i : v_values;
  // Usually the whole row lies within the bounds, and no point needs a check.
  const double varied = magnitude_max(columns.magnitude, v);
  const double fixed = magnitude_max(view.fixed_r, view.fixed_i);
  const bool row_safe = bounds_cannot_fault(julia ? ValueBounds{varied, fixed} : ValueBounds{fixed, varied}, path);
  if (!row_safe) {
    for (k = 0; k < columns.count; ++k)
      if (!point_cannot_fault(zr[k], zi[k], cr[k], ci[k], path)) break;
  }
  RowInputs inputs;
  inputs.count = k;
  inputs.zr = zr, inputs.zi = zi, inputs.cr = cr, inputs.ci = ci;
  inputs.iterations = view.iterations;
  inputs.path = path;
  engine(inputs, bands);
  return k;
}

EngineRowSource::EngineRowSource(int threads) : asked_threads_(threads) {}

void EngineRowSource::settle_threads() {
  if (threads_ > 0) return;
  threads_ = asked_threads_ > 0 ? asked_threads_ : default_threads();
  if (threads_ > 1) slots_ = std::make_unique<Slot[]>(lookahead_rows);
}

int EngineRowSource::threads() {
  settle_threads();
  return threads_;
}

EngineRowSource::~EngineRowSource() {
  finish_view_on_workers();
  quitting_.store(true);
  views_started_.fetch_add(1);
  views_started_.notify_all();
  for (std::thread& w : workers_) w.join();
}

void EngineRowSource::begin_view(const ViewTask& view) {
  settle_threads();
  finish_view_on_workers();
  view_ = view;
  engine_ = fastest_engine(path_of_switch(view.arith_switch));
  columns_.map(view);
  if (threads_ > 1) start_view_on_workers();
}

int16_t EngineRowSource::row_bands(int16_t row, uint8_t* bands) {
  if (threads_ <= 1 || row < 0 || row >= view_.height)
    return compute_row(view_, engine_, columns_, row, bands);
  Slot& slot = slots_[row % lookahead_rows];
  wait_for_row(slot, row);
  std::memcpy(bands, slot.bands, static_cast<size_t>(slot.count));
  const int16_t count = slot.count;
  shown_rows_.store(row + 1);
  if ((row + 1) % room_batch == 0 && room_waiters_.load() > 0) shown_rows_.notify_all();
  return count;
}

void EngineRowSource::end_view() { finish_view_on_workers(); }

void EngineRowSource::start_view_on_workers() {
  for (int s = 0; s < lookahead_rows; ++s) slots_[s].ready_row.store(-1, std::memory_order_relaxed);
  next_row_.store(0);
  shown_rows_.store(0);
  // The renderer's own thread computes too, while it waits.
  if (workers_.empty())
    for (int t = 1; t < threads_; ++t) workers_.push_back(thread_without_signals([this] { worker_main(); }));
  uint32_t number = views_started_.load() + 1;
  if (number == 0) number = 1;
  running_view_.store(number);
  views_started_.store(number);
  views_started_.notify_all();
}

// Ends the running view: afterwards no worker reads the view or writes a slot
// until the next view starts.
void EngineRowSource::finish_view_on_workers() {
  if (threads_ <= 1 || running_view_.load() == 0) return;
  running_view_.store(0);
  shown_rows_.store(1 << 30);  // wakes every worker waiting for room
  shown_rows_.notify_all();
  for (int busy = busy_workers_.load(); busy != 0; busy = busy_workers_.load()) busy_workers_.wait(busy);
}

// A worker sleeps until a view starts, then takes its rows until the view is
// done or ended. It joins a view only while that view is the running one.
void EngineRowSource::worker_main() {
  uint32_t seen = 0;
  for (;;) {
    views_started_.wait(seen);
    seen = views_started_.load();
    if (quitting_.load()) return;
    busy_workers_.fetch_add(1);
    if (running_view_.load() == seen) work_on_view(seen);
    if (busy_workers_.fetch_sub(1) == 1) busy_workers_.notify_all();
  }
}

void EngineRowSource::work_on_view(uint32_t view_number) {
  for (;;) {
    const int row = next_row_.fetch_add(1, std::memory_order_relaxed);
    if (row >= view_.height || running_view_.load() != view_number) return;
    wait_for_room(row, view_number);
    if (running_view_.load() != view_number) return;
    compute_into_slot(row);
  }
}

// Waits for the row. Meanwhile the renderer's thread computes rows ahead that
// no worker has taken, so that all threads compute even when a worker is
// held up; when none is left it spins a while (rows of a quick view come
// every few microseconds, far less than a sleep and a wake-up take), then sleeps.
void EngineRowSource::wait_for_row(Slot& slot, int row) {
  using clock = std::chrono::steady_clock;
  clock::time_point spin_until = clock::now() + std::chrono::microseconds(200);
  for (int spins = 0; slot.ready_row.load(std::memory_order_acquire) != row; ++spins) {
    if (compute_a_row_ahead(row)) {
      spin_until = clock::now() + std::chrono::microseconds(200);
      continue;
    }
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
    if (spins % 64 == 0 && clock::now() > spin_until) break;
  }
  renderer_waits_for_.store(row);
  for (int ready = slot.ready_row.load(); ready != row; ready = slot.ready_row.load()) slot.ready_row.wait(ready);
  renderer_waits_for_.store(-1);
}

// Takes the next row no one has taken, if it is within the look-ahead of the
// row being shown, and computes it.
bool EngineRowSource::compute_a_row_ahead(int shown_row) {
  int next = next_row_.load(std::memory_order_relaxed);
  while (next < view_.height && next < shown_row + lookahead_rows) {
    if (next_row_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
      compute_into_slot(next);
      return true;
    }
  }
  return false;
}

// The slot is published, then the renderer woken only if it sleeps for this
// row: it announces that before it looks at the slot a last time.
void EngineRowSource::compute_into_slot(int row) {
  Slot& slot = slots_[row % lookahead_rows];
  slot.count = compute_row(view_, engine_, columns_, static_cast<int16_t>(row), slot.bands);
  slot.ready_row.store(row);
  if (renderer_waits_for_.load() == row) slot.ready_row.notify_all();
}

// Waits until the row's slot is free: the row lookahead_rows before it is
// shown. The renderer wakes the waiters every room_batch rows it shows, far
// more often than the look-ahead, and when the view ends.
void EngineRowSource::wait_for_room(int row, uint32_t view_number) {
  if (row < shown_rows_.load() + lookahead_rows) return;
  room_waiters_.fetch_add(1);
  for (int shown = shown_rows_.load(); row >= shown + lookahead_rows && running_view_.load() == view_number;
       shown = shown_rows_.load())
    shown_rows_.wait(shown);
  room_waiters_.fetch_sub(1);
}

void set_row_threads(int threads) { chosen_threads = std::clamp(threads, 0, max_row_threads); }

EngineRowSource& engine_row_source() {
  static EngineRowSource source;
  return source;
}

void install_row_engines() { set_row_band_source(&engine_row_source()); }
