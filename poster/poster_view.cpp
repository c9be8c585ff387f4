#include "poster/poster_view.h"

#include <algorithm>

#include "common/view_state.h"
#include "control/program_progress.h"
#include "control/setup_dialogue.h"
#include "control/view_description.h"
#include "control/view_loop.h"
#include "display/colour_tables.h"
#include "display/hercules_driver.h"
#include "pc/pc.h"
#include "pc/platform.h"
#include "start/print_view_text.h"

namespace {

struct ModeKey {
  DisplayMode mode;
  const char* key;
};
// The key of the mode screen for each mode.
constexpr ModeKey mode_keys[] = {{mode_hercules, "F1"},    {mode_hercules_coarse, "F2"}, {mode_cga_320x200, "F3"},
                                 {mode_ega_320x200, "F4"}, {mode_ega_640x200, "F5"},     {mode_ega_640x350, "F6"},
                                 {mode_vga_640x480, "F7"}};

const char* mode_key(DisplayMode mode) {
  for (const ModeKey& entry : mode_keys)
    if (entry.mode == mode) return entry.key;
  return "";
}

// The resolution screen's answer: F1 to F3 for their budgets, else F4 and the budget typed.
std::string budget_keys(int16_t iterations) {
  if (iterations == 32) return "F1";
  if (iterations == 64) return "F2";
  if (iterations == 128) return "F3";
  return "F4 \"" + std::to_string(iterations) + "\\n\"";
}

// The key script that answers the setup dialogue with the print's choices.
std::string dialogue_script(const PrintedView& printed) {
  const uint8_t palette = palette_key_without_file(printed.mode, printed.palette_key);
  std::string script = std::string(mode_key(printed.mode)) + " " + function_key_name(palette) + " " +
                       budget_keys(printed.iterations) + (printed.plane == plane_julia ? " F2" : " F1") + " \"";
  for (float value : {printed.zr, printed.zi, printed.cr, printed.ci, printed.range})
    script += typed_real(value) + "\\n";
  return script + "\"";
}

// The program's state as at its start, with the command-line switch.
void reset_program_state(bool fixed_point) {
  view_state = ViewState{};
  view_state.arith_switch = fixed_point ? '1' : 0;
  view_state.display_memory = display_memory_at(0xB000, 0);
  restore_builtin_colour_tables();
  dialogue_keys = DialogueKeys{};
  view_stage = ViewStage::dialogue;
}

// Each band's colour as the mode shows it: below mode 20 the index set_colour
// leaves for the table's entry, with the mode's palette after the view's
// palette steps; in the Hercules modes whether the driver lights the dot.
PosterColours band_colours() {
  PosterColours colours;
  const int16_t* table = colour_tables[view_state.colour_table];
  if (!is_hercules_mode(view_state.display_mode)) {
    set_video_mode(view_state.display_mode);
    apply_view_palettes();
    for (int b = 0; b < band_count; ++b) {
      set_colour(table[b]);
      set_pixel(0, 0);
      colours.index_of_band[b] = static_cast<uint8_t>(get_pixel(0, 0));
    }
    const VideoAdapter& video = installed_pc().video;
    colours.colours = video.palette_size();
    for (int i = 0; i < colours.colours; ++i) colours.palette[i] = video.shown_colour(i);
    set_video_mode(-1);
    return colours;
  }
  hercules_init();
  view_state.row = 0;
  // The band alone at dot 0, beside band 31, which every built-in table leaves dark.
  std::fill(std::begin(row_buffer), std::end(row_buffer), static_cast<uint8_t>(band_count - 1));
  for (int b = 0; b < band_count; ++b) {
    row_buffer[0] = static_cast<uint8_t>(b);
    pack_hercules_row();
    colours.index_of_band[b] = (view_state.display_memory[0] & 0x80) ? 1 : 0;
  }
  colours.colours = 2;
  colours.palette[0] = Rgb{0, 0, 0};
  colours.palette[1] = Rgb{255, 255, 255};
  return colours;
}

}  // namespace

std::unique_ptr<PosterView> prepare_poster_view(const PrintedView& printed, int width, int height,
                                                int default_scale, std::string& error) {
  auto view = std::make_unique<PosterView>();
  view->pc = std::make_unique<HeadlessSession>(
      HeadlessSession::from_key_names(dialogue_script(printed), PcSettings{.screenshot_dir = "."}));
  reset_program_state(printed.fixed_point);
  if (view->pc->run(run_setup_dialogue) != 0) {
    error = "the dialogue did not take the view's answers: " + view->pc->last_error();
    return nullptr;
  }
  view->mode_width = view_state.width;
  view->mode_height = view_state.height;
  if (width == 0 && height == 0) {
    width = default_scale * view->mode_width;
    height = default_scale * view->mode_height;
  }
  view->colours = band_colours();
  view_stage = ViewStage::waiting;
  view->text = print_view_text();
  if (palette_key_without_file(printed.mode, printed.palette_key) != printed.palette_key)
    view->text.push_back({"Comment", "The print's colours came from a palette file; this picture shows the same "
                                     "colour table with its built-in colours."});
  view->text.push_back({"cplane size", std::to_string(width) + "x" + std::to_string(height)});
  view_state.width = static_cast<int16_t>(width);
  view_state.height = static_cast<int16_t>(height);
  derive_view_geometry();
  view->task = current_view_task();
  return view;
}
