/*
 * Draws the view described by view_state one row at a time. For each row it fixes the vertical
 * coordinate, takes as many leading bands as the installed source supplies, then maps and iterates
 * the remaining columns itself. Both routes put bands into row_buffer, which the Hercules modes
 * pack once the row is complete, while other modes plot each pixel at once. The row and col fields
 * of view_state are the loop counters, so the mapping helpers must run after them and before
 * escape_band.
 */
#include "fractal/render_view.h"

#include "common/view_state.h"
#include "display/hercules_driver.h"
#include "pc/platform.h"
#include "fractal/escape_band.h"

namespace {
RowBandSource* row_band_source = nullptr;
uint8_t supplied_bands[row_buffer_size];  // static: nothing is allocated while drawing

constexpr int16_t row_after_stop = 800;  // above every height, so the row loop ends

bool is_julia() { return view_state.plane == plane_julia; }

// Calls end_view however render_view leaves.
struct ViewInProgress {
  // Kept for the whole view, so begin_view and end_view reach the same source even if another is
  // installed meanwhile.
  RowBandSource* source;
  explicit ViewInProgress(RowBandSource* s) : source(s) {
    if (source) source->begin_view(current_view_task());
  }
  ~ViewInProgress() {
    if (source) source->end_view();
  }
  ViewInProgress(const ViewInProgress&) = delete;
  ViewInProgress& operator=(const ViewInProgress&) = delete;
};

// A Julia view varies z across the pixels and any other plane varies c; the other pair keeps its
// value for the whole view.
void set_row_value() {
  ViewState& v = view_state;
  if (is_julia())
    v.cur_zi = vertical_value(v.row, v.centre_row, v.step, v.aspect, v.zi);
  else
    v.cur_ci = vertical_value(v.row, v.centre_row, v.step, v.aspect, v.ci);
}

void set_column_value() {
  ViewState& v = view_state;
  if (is_julia())
    v.cur_zr = horizontal_value(v.col, v.centre_col, v.step, v.zr);
  else
    v.cur_cr = horizontal_value(v.col, v.centre_col, v.step, v.cr);
}

// Stores the band of column col in the row buffer and, outside the Hercules modes, shows it.
void place_band(int16_t col, uint8_t band) {
  const DisplayMode mode = view_state.display_mode;
  if (!is_hercules_mode(mode)) {
    row_buffer[col] = band;
    set_colour(colour_tables[view_state.colour_table][row_buffer[col]]);
    set_pixel(col, view_state.row);
  } else if (mode == mode_hercules) {
    row_buffer[col] = band;
  } else {
    // Each point fills two neighbouring entries, so column 5 goes to 10 and 11, and the width may
    // be at most half of row_buffer_size.
    row_buffer[2 * col] = band;
    row_buffer[2 * col + 1] = band;
  }
}

// The same as place_band for each of the first `count` columns, with what
// does not change along the row read once.
void place_supplied_bands(int16_t count) {
  if (!is_hercules_mode(view_state.display_mode)) {
    const int16_t* const colours = colour_tables[view_state.colour_table];
    const int16_t row = view_state.row;
    for (int16_t col = 0; col < count; ++col) {
      const uint8_t band = supplied_bands[col];
      row_buffer[col] = band;
      set_colour(colours[band]);
      set_pixel(col, row);
    }
  } else {
    for (int16_t col = 0; col < count; ++col) place_band(col, supplied_bands[col]);
  }
  if (count > 0) {
    // The varied value is left at the last point, as computing it there would.
    view_state.col = static_cast<int16_t>(count - 1);
    // Reads col, hence the step back first: with 300 supplied bands it maps column 299, then col
    // moves on to 300.
    set_column_value();
    view_state.col = count;
  }
}

void compute_points_from(int16_t first_col) {
  ViewState& v = view_state;
  for (v.col = first_col; v.col < v.width; ++v.col) {
    set_column_value();
    const Band band = escape_band(static_cast<double>(v.cur_zr), static_cast<double>(v.cur_zi),
                                  static_cast<double>(v.cur_cr), static_cast<double>(v.cur_ci), v.iterations);
    place_band(v.col, static_cast<uint8_t>(band));
  }
}

// Takes at most one key per row and never blocks; a key other than the stop keys is still recorded
// in last_key.
void poll_stop_key() {
  if (!key_waiting()) return;
  view_state.last_key = static_cast<uint8_t>(read_key());
  if (view_state.last_key == key::stop_upper || view_state.last_key == key::stop_lower)
    view_state.row = row_after_stop;
}
}  // namespace

ViewTask current_view_task() {
  const ViewState& v = view_state;
  const bool julia = v.plane == plane_julia;
  ViewTask task{};
  task.plane = v.plane;
  task.hc = julia ? v.zr : v.cr;
  task.vc = julia ? v.zi : v.ci;
  // The pair the pixels do not vary, so this copy stays valid while the rows advance.
  task.fixed_r = julia ? v.cur_cr : v.cur_zr;
  task.fixed_i = julia ? v.cur_ci : v.cur_zi;
  task.step = v.step;
  task.aspect = v.aspect;
  task.centre_col = v.centre_col;
  task.centre_row = v.centre_row;
  task.width = v.width;
  task.height = v.height;
  task.iterations = v.iterations;
  task.arith_switch = v.arith_switch;
  return task;
}

float horizontal_value(int16_t col, int16_t centre_col, float step, float hc) {
  return store_float(horizontal_value_wide(col, centre_col, step, hc));
}

float vertical_value(int16_t row, int16_t centre_row, float step, float aspect, float vc) {
  return store_float(vertical_value_wide(row, centre_row, step, aspect, vc));
}

void set_row_band_source(RowBandSource* source) { row_band_source = source; }

void render_view() {
  ViewInProgress view(row_band_source);
  ViewState& v = view_state;
  for (v.row = 0; v.row < v.height; ++v.row) {
    set_row_value();
    const int16_t supplied = view.source ? view.source->row_bands(v.row, supplied_bands) : int16_t{0};
    place_supplied_bands(supplied);
    // With a width of 640 and 300 bands supplied, this computes columns 300 to 639; with no source
    // it computes them all.
    compute_points_from(supplied);
    if (is_hercules_mode(v.display_mode)) pack_hercules_row();
    poll_stop_key();
  }
}
