// The built-in colour tables and VGA palette sets, and the palette steps that
// every view needs after its mode change. colour_tables (common/view_state.h)
// starts as a copy of builtin_colour_tables; a palette file may overwrite one.
#pragma once

#include <cstdint>

#include "common/types.h"

// Entry b of a table is the colour index of band b; entry 31 is 0 in every table,
// so points that never escape are dark.
inline constexpr ColourTable builtin_colour_tables[colour_table_count] = {
    // 0: VGA
    {1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 0},
    // 1: VGA
    {1, 1, 2, 2, 3, 4, 5, 6, 7, 9, 9, 10, 10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 0},
    // 2: VGA
    {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 5, 6, 7, 9, 10, 10, 11, 11, 12, 12, 12, 13, 13, 14, 14, 14, 15, 15, 0},
    // 3: Hercules, even bands lit
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
    // 4: Hercules
    {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0},
    // 5: CGA
    {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 3, 0},
    // 6: CGA
    {1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 0},
    // 7: EGA
    {1, 1, 1, 1, 1, 12, 12, 9, 9, 9, 11, 11, 11, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0},
    // 8: EGA
    {1, 1, 1, 1, 1, 2, 2, 2, 9, 9, 10, 10, 12, 12, 12, 11, 11, 14, 14, 11, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 0},
    // 9: EGA
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 10, 10, 9, 10, 14, 14, 11, 14, 14, 11, 14, 14, 11, 15, 15, 0},
};

inline constexpr int vga_palette_set_count = 2;

// Colours 0x00BBGGRR (6-bit components) for VGA palette entries 0 to 15.
inline constexpr VgaPaletteSet vga_palette_sets[vga_palette_set_count] = {
    // 0: black through blues and blue-greens to green and yellow
    {0x00000000, 0x00140000, 0x001C0000, 0x00280000, 0x00300000, 0x00370000, 0x003F0000, 0x00321400,
     0x00281E00, 0x002D2800, 0x001E3700, 0x00003F00, 0x000A3F28, 0x000A3C32, 0x00003F3F, 0x001E3F3F},
    // 1: black through dark reds and reds to oranges and yellow
    {0x00000000, 0x000A0014, 0x000A0019, 0x0005001E, 0x00050023, 0x00000028, 0x00000032, 0x00000037,
     0x0000003F, 0x000A143E, 0x000A1E3C, 0x00002D38, 0x00003238, 0x00003A3C, 0x00003F3F, 0x001E3F3F},
};

// The palette steps after the mode change of a view: in mode 4 with
// cga_alt_palette 1 the alternate CGA colours; in mode 18 entries 0 to 15, in
// ascending order, from vga_palette_sets[vga_palette_set]. Other modes: nothing.
void apply_view_palettes();

// Puts every entry of colour_tables back to its built-in value, as at start.
void restore_builtin_colour_tables();
