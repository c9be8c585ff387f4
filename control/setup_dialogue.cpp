/*
 * Asks the start-up questions as a series of text screens and leaves the answers in view_state,
 * with the function key pressed on each menu kept in dialogue_keys. Each menu is a table of rows
 * that start with a key: wait_for_choice finds the row for the key pressed, and the screen's
 * function copies that row into the state. The display mode has to be chosen before the palette,
 * because it decides which palette screen appears. The typed parameters come last. A separate
 * lookup over the same palette tables finds the key that gives a file-loading choice's settings
 * without the file.
 */
#include "control/setup_dialogue.h"

#include <cstdint>
#include <span>

#include "common/read_extended_key.h"
#include "common/view_state.h"
#include "control/program_progress.h"
#include "display/palette_file.h"
#include "pc/platform.h"

namespace {

struct DisplayModeChoice {
  uint8_t key;
  DisplayMode mode;
  // A 0 relies on the 640 by 200 that view_state starts with: F3 sets the width to 320 and leaves
  // the height at 200, while F5 changes neither.
  int16_t width, height;  // 0: the dimension keeps its value
  const char* menu_line;
};

const DisplayModeChoice display_mode_choices[] = {
    {key::f1, mode_hercules, 720, 348, "\n\n\n\tF1 for the Hercules compatible monographics mode"},
    {key::f2, mode_hercules_coarse, 360, 174, "\n\n\tF2 for a fast, coarse Hercules mode"},
    {key::f3, mode_cga_320x200, 320, 0, "\n\n\tF3 for the 320 by 200 CGA mode"},
    {key::f4, mode_ega_320x200, 320, 0, "\n\n\tF4 for the 320 by 200 EGA mode"},
    {key::f5, mode_ega_640x200, 0, 0, "\n\n\tF5 for the 640 by 200 EGA mode"},
    {key::f6, mode_ega_640x350, 0, 350, "\n\n\tF6 for the 640 by 350 extended EGA mode"},
    {key::f7, mode_vga_640x480, 0, 480, "\n\n\tF7 for the 640 by 480 VGA mode"},
};

// One key of a palette screen. Tables 0 to 2 serve VGA, 3 and 4 Hercules, 5 and 6 CGA, and 7 to 9
// EGA. In rows that load a file, load_into equals colour_table, so the table filled is the one
// selected.
struct PaletteChoice {
  uint8_t key;
  int16_t colour_table;
  int16_t ViewState::*flag;  // set to 1 after colour_table; nullptr: none
  int16_t load_into;         // table a palette file is loaded into; -1: none
};

constexpr int16_t ViewState::*vga_set = &ViewState::vga_palette_set;
constexpr int16_t ViewState::*cga_alt = &ViewState::cga_alt_palette;

// Each table appears twice, without and with the flag. F9 and F10 both load over table 0 and
// differ only in the flag.
const PaletteChoice vga_choices[] = {
    {key::f1, 0, nullptr, -1}, {key::f2, 0, vga_set, -1}, {key::f3, 1, nullptr, -1},
    {key::f4, 1, vga_set, -1}, {key::f5, 2, nullptr, -1}, {key::f6, 2, vga_set, -1},
    {key::f9, 0, nullptr, 0},  {key::f10, 0, vga_set, 0},
};
const PaletteChoice ega_choices[] = {
    {key::f1, 7, nullptr, -1}, {key::f2, 8, nullptr, -1}, {key::f3, 9, nullptr, -1}, {key::f10, 7, nullptr, 7},
};
// Here the two loading keys differ in both table and flag: F9 fills table 5 without cga_alt, F10
// fills table 6 with it.
const PaletteChoice cga_choices[] = {
    {key::f1, 5, nullptr, -1}, {key::f2, 6, nullptr, -1}, {key::f3, 5, cga_alt, -1},
    {key::f4, 6, cga_alt, -1}, {key::f9, 5, nullptr, 5},  {key::f10, 6, cga_alt, 6},
};
const PaletteChoice hercules_choices[] = {
    {key::f1, 3, nullptr, -1}, {key::f2, 4, nullptr, -1}, {key::f10, 4, nullptr, 4},
};

const char* const vga_lines[] = {
    "\n\n\n\tF1 thru F6 for different palettes for VGA",
    "\n\n\tThe odd numbers are the spectral reverse of the even numbers",
    "\n\n\tF9 allows the user to load a palette using the odd spectrum",
    "\n\n\tF10 allows the user to load a palette using the even spectrum",
};
const char* const ega_lines[] = {
    "\n\n\n\tF1 thru F3 for different palettes for EGA",
    "\n\n\tF10 allows the user to load a palette",
};
const char* const cga_lines[] = {
    "\n\n\n\tF1 thru F4 for different palettes for CGA",
    "\n\n\tF3 and F4 use different basic colors from F1 and F2",
    "\n\n\tF9 allows the user to load a palette using the F1/F2 colors",
    "\n\n\tF10 allows the user to load a palette using the F3/F4 colors",
};
const char* const hercules_lines[] = {
    "\n\n\tF1 and F2 are for Hercules",
    "\n\n\tF10 allows the user to load a palette",
};

// The spans only refer to the arrays above, which last for the whole run.
struct PaletteScreen {
  std::span<const char* const> lines;
  std::span<const PaletteChoice> choices;
};
const PaletteScreen vga_screen{vga_lines, vga_choices};
const PaletteScreen ega_screen{ega_lines, ega_choices};
const PaletteScreen cga_screen{cga_lines, cga_choices};
const PaletteScreen hercules_screen{hercules_lines, hercules_choices};

struct BudgetChoice {
  uint8_t key;
  int16_t iterations;  // 0: ask for the number
};
const BudgetChoice budget_choices[] = {{key::f1, 32}, {key::f2, 64}, {key::f3, 128}, {key::f4, 0}};

struct ParameterPrompt {
  const char* prompt;
  float ViewState::*field;
};
// The prompts appear in this order, and all five are asked whichever plane was chosen.
const ParameterPrompt parameter_prompts[] = {
    {"\n\n\n\tEnter real Zr variable ", &ViewState::zr},   {"\n\tEnter imaginary Zi variable ", &ViewState::zi},
    {"\n\tEnter real Cr constant ", &ViewState::cr},       {"\n\tEnter imaginary Ci constant ", &ViewState::ci},
    {"\n\tEnter range ", &ViewState::range},
};

// Reads extended keys until one of `choices` arrives and returns it.
template <typename Choice>
const Choice& wait_for_choice(std::span<const Choice> choices) {
  // A key outside the table is ignored and the wait goes on. The result refers into the caller's
  // table, so that table must outlive its use.
  for (;;) {
    const uint8_t code = read_extended_key();
    for (const Choice& choice : choices)
      if (choice.key == code) return choice;
  }
}

void print_lines(std::span<const char* const> lines) {
  // Passing the text through "%s" keeps any percent sign in it from being taken as a format.
  for (const char* line : lines) console_printf("%s", line);
}

void choose_display_mode() {
  clear_screen(0);
  console_printf("\n\n\n\t\tSELECT GRAPHICS MODE");
  for (const DisplayModeChoice& choice : display_mode_choices) console_printf("%s", choice.menu_line);
  // The type is named because a span parameter cannot be deduced from an array; choose_palette
  // passes a real span and needs no such help.
  const DisplayModeChoice& choice = wait_for_choice<DisplayModeChoice>(display_mode_choices);
  dialogue_keys.mode = choice.key;
  view_state.display_mode = choice.mode;
  // Pixels in this mode have two bits, so the cross-hair inverts just those; other modes keep the
  // mask they had.
  if (choice.mode == mode_cga_320x200) view_state.xor_mask = 3;
  if (choice.width != 0) view_state.width = choice.width;
  if (choice.height != 0) view_state.height = choice.height;
}

const PaletteScreen& palette_screen_for(DisplayMode mode) {
  // Covers both Hercules codes, 20 and 21. A mode matched by none of these tests gets the EGA
  // screen.
  if (is_hercules_mode(mode)) return hercules_screen;
  if (mode == mode_vga_640x480) return vga_screen;
  if (mode == mode_cga_320x200) return cga_screen;
  return ega_screen;
}

void choose_palette() {
  clear_screen(0);
  console_printf("\n\n\n\t\tSELECT PALETTE");
  const PaletteScreen& screen = palette_screen_for(view_state.display_mode);
  print_lines(screen.lines);
  const PaletteChoice& choice = wait_for_choice(screen.choices);
  dialogue_keys.palette = choice.key;
  view_state.colour_table = choice.colour_table;
  // The flag is only ever set here, never cleared, so a second run in one process depends on the
  // state being reset first.
  if (choice.flag != nullptr) view_state.*choice.flag = 1;
  if (choice.load_into >= 0) load_palette_file(choice.load_into);
}

void choose_resolution() {
  clear_screen(0);
  static const char* const lines[] = {
      "\n\n\n\t\tSELECT RESOLUTION",
      "\n\n\n\tF1 for 32 iterations (fast, low resolution)",
      "\n\n\tF2 for 64 iterations (slower, medium resolution)",
      "\n\n\tF3 for 128 iterations (slowest, high resolution)",
      "\n\n\tF4 to set your own iteration count",
  };
  print_lines(lines);
  const BudgetChoice& choice = wait_for_choice<BudgetChoice>(budget_choices);
  dialogue_keys.budget = choice.key;
  // A preset count ends the screen here; only F4, whose row holds 0, goes on to ask for a number.
  if (choice.iterations != 0) {
    view_state.iterations = choice.iterations;
    return;
  }
  clear_screen(0);
  console_printf("\n\n\n\n\tEnter iterations desired, a power of 2, 8 or greater recommended");
  console_printf("\n\n\t\t");
  console_read_int16(view_state.iterations);
}

void choose_plane() {
  struct PlaneChoice {
    uint8_t key;
    PlaneKind plane;
  };
  static const PlaneChoice plane_choices[] = {{key::f1, plane_mandelbrot}, {key::f2, plane_julia}};
  clear_screen(0);
  static const char* const lines[] = {
      "\n\n\n\t\tSELECT COORDINATES",
      "\n\n\n\tF1 Cr Ci (Mandelbrot)",
      "\n\n\tF2 Zr Zi (Julia)",
  };
  print_lines(lines);
  const PlaneChoice& choice = wait_for_choice<PlaneChoice>(plane_choices);
  dialogue_keys.plane = choice.key;
  view_state.plane = choice.plane;
}

void read_parameters() {
  clear_screen(0);
  for (const ParameterPrompt& p : parameter_prompts) {
    console_printf("%s", p.prompt);
    console_read_real(view_state.*p.field);
  }
}

}  // namespace

// Gives the key on the same screen that selects the same table and flag without loading a file. A
// key that loads nothing comes back unchanged, and a key not on the screen gives 0. For example,
// F10 on the CGA screen means table 6 with cga_alt, which is F4; F10 on the Hercules screen means
// table 4 with no flag, which is F2.
uint8_t palette_key_without_file(DisplayMode mode, uint8_t key) {
  const std::span<const PaletteChoice> choices = palette_screen_for(mode).choices;
  const PaletteChoice* chosen = nullptr;
  for (const PaletteChoice& choice : choices)
    if (choice.key == key) chosen = &choice;
  if (chosen == nullptr) return 0;
  if (chosen->load_into < 0) return key;
  // Table and flag must both match: for VGA F10, F1 has table 0 but no flag, so the search goes on
  // to F2.
  for (const PaletteChoice& choice : choices)
    if (choice.load_into < 0 && choice.colour_table == chosen->colour_table && choice.flag == chosen->flag)
      return choice.key;
  return 0;
}

void run_setup_dialogue() {
  // While this stage is set and no selection is under way, keys_for_click gives no keys, so a
  // click cannot answer a menu.
  view_stage = ViewStage::dialogue;
  // Clears the keys of an earlier run, so that 0 again means not yet chosen.
  dialogue_keys = DialogueKeys{};
  choose_display_mode();
  choose_palette();
  choose_resolution();
  choose_plane();
  read_parameters();
}
