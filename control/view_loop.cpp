/*
 * Repeats one pass per view: set up the display, derive the geometry, draw, then act on one key.
 * The settings in view_state carry over from pass to pass, so the picture after select_new_centre
 * starts from whatever it leaves there.
 */
#include "control/view_loop.h"

#include "common/arith.h"
#include "common/read_extended_key.h"
#include "common/view_state.h"
#include "control/program_progress.h"
#include "display/colour_tables.h"
#include "display/hercules_driver.h"
#include "pc/platform.h"
#include "fractal/render_view.h"
#include "select/crosshair_state.h"
#include "select/select_new_centre.h"

namespace {

void prepare_display() {
  if (!is_hercules_mode(view_state.display_mode)) set_video_mode(view_state.display_mode);
  // Setting a mode loads its default colours, so the palette steps must follow it.
  apply_view_palettes();
  if (is_hercules_mode(view_state.display_mode)) hercules_init();
}

}  // namespace

void derive_view_geometry() {
  ViewState& v = view_state;
  v.cur_zr = v.zr;
  v.cur_zi = v.zi;
  v.cur_cr = v.cr;
  v.cur_ci = v.ci;
  v.step = store_float(widen(static_cast<double>(v.range)) / v.width);
  v.centre_row = static_cast<int16_t>(v.height / 2);
  v.centre_col = static_cast<int16_t>(v.width / 2);
  // A 640 by 480 view gives 512 / 480, about 1.067.
  v.aspect = store_float(widen(v.width) * 0.8 / v.height);
}

void run_view_loop() {
  bool quit = false;
  while (!quit) {
    prepare_display();
    derive_view_geometry();
    view_stage = ViewStage::drawing;
    render_view();
    view_stage = ViewStage::waiting;
    view_state.last_key = read_extended_key();
    if (moves_cross_hair(view_state.last_key)) select_new_centre();
    if (view_state.last_key == key::end) quit = true;
  }
}
