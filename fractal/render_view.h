// The scan renderer: draws one view row by row from the top, each row column by
// column from the left. Every point is mapped to the complex plane, given its
// band by escape_band and shown through the colour table in use: pixel by pixel
// below mode 20, a row at a time through pack_hercules_row in modes 20 and 21.
// After each row the keyboard is polled once; S or s ends the drawing there.
#pragma once

#include <cstdint>

#include "common/arith.h"
#include "common/types.h"
#include "fractal/view_task.h"

// Draws the view that view_state describes (display set up, cur_ fields copied
// from the view parameters, step, aspect, centre_col and centre_row derived).
// Leaves row at height (801 after the stop key), col at width, the varied cur_
// pair at the last point computed and row_buffer holding the last row's bands.
void render_view();

// The pixel mapping, shared with the re-centring so that a new centre is exactly
// the point computed for its pixel. The wide forms give the value before the
// store rounds it: extended in cplane, float (each operation rounded) in
// cplane-sw; the plain forms store it to single precision, and an overflow there
// ends the program.
using MappingReal = decltype(widen(int16_t{}) * float{});

// h = (col - centre_col) * step + hc, the difference taken as a 16-bit integer.
inline MappingReal horizontal_value_wide(int16_t col, int16_t centre_col, float step, float hc) {
  const int16_t e = static_cast<int16_t>(col - centre_col);
  return widen(e) * step + hc;
}
// v = vc - ((row - centre_row) * step) * aspect, the difference taken as a 16-bit integer.
inline MappingReal vertical_value_wide(int16_t row, int16_t centre_row, float step, float aspect, float vc) {
  const int16_t d = static_cast<int16_t>(row - centre_row);
  return widen(vc) - (widen(d) * step) * aspect;
}
float horizontal_value(int16_t col, int16_t centre_col, float step, float hc);
float vertical_value(int16_t row, int16_t centre_row, float step, float aspect, float vc);

// The view ViewState holds now, as render_view hands it to its row source:
// the centre and the fixed pair of the plane, the mapping, the size, the budget.
ViewTask current_view_task();

// A source of the rows' bands, through which a faster engine can take over the
// kernel work. Its methods are called on the program's thread only: begin_view
// at the start of render_view, row_bands for rows 0, 1, 2, ... in order, and
// end_view when render_view returns or unwinds (finished, stopped or ended).
class RowBandSource {
 public:
  virtual ~RowBandSource() = default;
  virtual void begin_view(const ViewTask& view) = 0;
  // Fills bands[0] to bands[k - 1] with exactly the bands escape_band gives for
  // columns 0 to k - 1 of `row` and returns k (0 to width). The renderer computes
  // columns k onward itself, point by point: a source stops at a point it cannot
  // compute without ending the program (a floating-point overflow), so that the
  // program ends at that point, in the order of the points, on this thread.
  virtual int16_t row_bands(int16_t row, uint8_t* bands) = 0;
  virtual void end_view() = 0;
};

// Installs the source render_view uses; nullptr (the default): every point
// through escape_band as it is drawn.
void set_row_band_source(RowBandSource* source);
