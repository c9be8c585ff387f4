// A row worker's engine module (web/row_worker.js runs it in a Web Worker): the
// page hands it a view, then rows of it one at a time, and takes back each
// row's bands, computed exactly as the program's own row source computes them.
// The module holds one view at a time; it never ends the program: like the
// row source, it stops a row at the first column that might.
#include <emscripten.h>

#include "fractal/row_source.h"
#include "fractal/engines/row_engine.h"

namespace {

ViewTask view{};
RowEngine engine = nullptr;
MappedColumns columns;
uint8_t bands[row_buffer_size];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void cplane_rows_view(int plane, float hc, float vc, float fixed_r, float fixed_i, float step,
                                           float aspect, int centre_col, int centre_row, int width, int height,
                                           int iterations, int arith_switch) {
  view = ViewTask{static_cast<PlaneKind>(plane), hc, vc, fixed_r, fixed_i, step, aspect,
                  static_cast<int16_t>(centre_col), static_cast<int16_t>(centre_row), static_cast<int16_t>(width),
                  static_cast<int16_t>(height), static_cast<int16_t>(iterations), static_cast<char>(arith_switch)};
  engine = fastest_engine(path_of_switch(view.arith_switch));
  columns.map(view);
}

// The bands of `row` into the buffer cplane_rows_bands() points at; returns how
// many columns they cover (see compute_row).
EMSCRIPTEN_KEEPALIVE int cplane_rows_compute(int row) {
  if (engine == nullptr || row < 0 || row >= view.height) return 0;
  return compute_row(view, engine, columns, static_cast<int16_t>(row), bands);
}

EMSCRIPTEN_KEEPALIVE uint8_t* cplane_rows_bands() { return bands; }
}
