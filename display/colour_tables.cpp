#include "display/colour_tables.h"

#include "common/view_state.h"
#include "display/platform.h"

void apply_view_palettes() {
  if (view_state.display_mode == mode_cga_320x200 && view_state.cga_alt_palette == 1) select_cga_palette(2);
  if (view_state.display_mode == mode_vga_640x480) {
    const VgaPaletteSet& set = vga_palette_sets[view_state.vga_palette_set];
    for (int16_t entry = 0; entry < 16; ++entry) remap_palette(entry, static_cast<int32_t>(set[entry]));
  }
}
