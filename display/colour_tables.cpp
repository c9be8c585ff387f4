#include "display/colour_tables.h"

#include <algorithm>
#include <iterator>

#include "common/view_state.h"
#include "pc/platform.h"

ColourTable colour_tables[colour_table_count];

void restore_builtin_colour_tables() {
  for (int t = 0; t < colour_table_count; ++t)
    std::copy(std::begin(builtin_colour_tables[t]), std::end(builtin_colour_tables[t]), colour_tables[t]);
}

namespace {
// The colour tables start with their built-in values. builtin_colour_tables is a
// constant, so it is ready before any dynamic initialisation.
const bool tables_initialised = (restore_builtin_colour_tables(), true);
}  // namespace

void apply_view_palettes() {
  if (view_state.display_mode == mode_cga_320x200 && view_state.cga_alt_palette == 1) select_cga_palette(2);
  if (view_state.display_mode == mode_vga_640x480) {
    const VgaPaletteSet& set = vga_palette_sets[view_state.vga_palette_set];
    for (int16_t entry = 0; entry < 16; ++entry) remap_palette(entry, static_cast<int32_t>(set[entry]));
  }
}
