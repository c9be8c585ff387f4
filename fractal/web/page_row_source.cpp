#include "fractal/web/page_row_source.h"

#include <emscripten.h>

#include "fractal/row_source.h"

// clang-format off
// The page's row workers are Module.page.rows (null without workers).
EM_JS(int, js_rows_workers, (), { return Module.page.rows ? Module.page.rows.workers() : 0; });
EM_JS(void, js_rows_begin, (int plane, float hc, float vc, float fixed_r, float fixed_i, float step, float aspect,
                            int centre_col, int centre_row, int width, int height, int iterations, int arith_switch), {
  Module.page.rows.begin([plane, hc, vc, fixed_r, fixed_i, step, aspect, centre_col, centre_row, width, height,
                          iterations, arith_switch]);
});
// The row's column count with its bands copied to `bands`; -1 while it is not
// there yet, -2 when the workers cannot deliver it.
EM_JS(int, js_rows_take, (int row, uint8_t* bands), { return Module.page.rows.take(row, HEAPU8, bands); });
EM_ASYNC_JS(void, js_rows_wait, (int row), { await Module.page.rows.arrival(row); });
EM_JS(void, js_rows_end, (), { Module.page.rows.end(); });
// clang-format on

void PageRowSource::begin_view(const ViewTask& view) {
  here_.begin_view(view);  // for rows outside the view and rows the workers cannot deliver
  height_ = view.height;
  on_workers_ = js_rows_workers() > 0;
  if (on_workers_)
    js_rows_begin(view.plane, view.hc, view.vc, view.fixed_r, view.fixed_i, view.step, view.aspect, view.centre_col,
                  view.centre_row, view.width, view.height, view.iterations, view.arith_switch);
}

int16_t PageRowSource::row_bands(int16_t row, uint8_t* bands) {
  if (!on_workers_ || row < 0 || row >= height_) return here_.row_bands(row, bands);
  int count = js_rows_take(row, bands);
  while (count == -1) {
    js_rows_wait(row);
    count = js_rows_take(row, bands);
  }
  if (count < 0) return here_.row_bands(row, bands);
  return static_cast<int16_t>(count);
}

void PageRowSource::end_view() {
  if (on_workers_) js_rows_end();
  on_workers_ = false;
  here_.end_view();
}

void install_page_row_source() {
  static PageRowSource source(engine_row_source());
  set_row_band_source(&source);
}
