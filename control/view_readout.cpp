/*
 * Builds a one-line status text from view_state, view_stage and selection_progress, and changes
 * none of them. During the dialogue view_readout stops early, as the settings are still being
 * chosen. Otherwise it joins its parts with the separator and ends with what_happens.
 */
#include "control/view_readout.h"

#include "common/arith.h"
#include "common/view_state.h"
#include "control/program_progress.h"
#include "control/view_description.h"
#include "select/crosshair_state.h"

namespace {

constexpr const char* separator = " \xC2\xB7 ";  // " · "

// The value the store gives; a value the store would refuse (an overflow that
// ends the program when End is pressed there) shows as "overflow".
std::string stored_text(WideReal wide) {
  if (too_large_for_float(wide)) return "overflow";
  return real_text(static_cast<float>(wide));
}

std::string what_happens() {
  const ViewState& v = view_state;
  // The selection is looked at first: view_stage stays at waiting while one runs, and would read
  // as done.
  switch (selection_progress.stage) {
    case SelectionStage::tracking: {
      const CrossHair& cross = selection_progress.cross;
      const PlanePoint point = point_under_crossing(cross);
      return "cross-hair row " + std::to_string(cross.row) + " col " + std::to_string(cross.col) + " at " +
             stored_text(point.horizontal) + " " + stored_text(point.vertical);
    }
    case SelectionStage::reading_range:
      return "new range?";
    case SelectionStage::idle:
      break;
  }
  if (view_stage == ViewStage::drawing) {
    // Rows count from 0 but show from 1, so row 0 of 480 reads as 1; a row at or past the height
    // shows as the height.
    const int row = v.row < v.height ? v.row + 1 : v.height;
    return "drawing row " + std::to_string(row) + " of " + std::to_string(v.height);
  }
  return v.row > v.height ? "stopped" : "done";
}

}  // namespace

std::string view_readout() {
  std::string line = program_of_build();
  if (fixed_point_in_use()) line += " fixed point";
  const auto add = [&line](const std::string& part) { line += separator + part; };
  if (view_stage == ViewStage::dialogue) {
    add("setup");
    return line;
  }
  const ViewState& v = view_state;
  // The centre is read from the pair the plane spans: Z for Julia, C for Mandelbrot.
  const bool julia = v.plane == plane_julia;
  add(display_mode_name());
  add(std::to_string(v.iterations) + " iterations");
  add(plane_name(v.plane));
  add("centre " + real_text(julia ? v.zr : v.cr) + " " + real_text(julia ? v.zi : v.ci));
  add("range " + real_text(v.range));
  add(what_happens());
  return line;
}
