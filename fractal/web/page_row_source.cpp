/*
 * Each view is sent either to the workers or to the wrapped source, a choice made once in
 * begin_view and kept until end_view; single rows can still fall back to the wrapped source, which
 * is therefore begun and ended with every view.
 */
#include "fractal/web/page_row_source.h"

#include <iterator>

#include "fractal/row_source.h"
#include "pc/web/page_row_workers.h"

void PageRowSource::begin_view(const ViewTask& view) {
  here_.begin_view(view);  // for rows outside the view and rows the workers cannot deliver
  height_ = view.height;
  on_workers_ = page_row_workers() > 0;
  if (on_workers_) {
    // The view in the order cplane_rows_view takes it (row_worker_entry.cpp).
    const double fields[] = {static_cast<double>(view.plane), view.hc, view.vc, view.fixed_r, view.fixed_i,
                             view.step, view.aspect, static_cast<double>(view.centre_col),
                             static_cast<double>(view.centre_row), static_cast<double>(view.width),
                             static_cast<double>(view.height), static_cast<double>(view.iterations),
                             static_cast<double>(view.arith_switch)};
    page_row_workers_begin(fields, static_cast<int>(std::size(fields)));
  }
}

int16_t PageRowSource::row_bands(int16_t row, uint8_t* bands) {
  // With a height of 200, rows 0 to 199 may go to the workers and row 200 does not.
  if (!on_workers_ || row < 0 || row >= height_) return here_.row_bands(row, bands);
  int count = page_row_workers_take(row, bands);
  // Only -1 means "not yet"; taking again after each wait makes an early wake-up harmless.
  while (count == -1) {
    page_row_workers_wait(row);
    count = page_row_workers_take(row, bands);
  }
  // Zero is a valid count, so only other negatives fall back.
  if (count < 0) return here_.row_bands(row, bands);
  return static_cast<int16_t>(count);
}

void PageRowSource::end_view() {
  if (on_workers_) page_row_workers_end();
  on_workers_ = false;
  here_.end_view();
}

void install_page_row_source() {
  // Static, so the pointer stays valid after this returns.
  static PageRowSource source(engine_row_source());
  set_row_band_source(&source);
}
