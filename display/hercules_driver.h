// The Hercules graphics driver: programs the adapter for 720 x 348 graphics on
// page 0 and packs rows of bands into its display memory, one bit a dot.
//
// Page 0 layout (also used by the cross-hair): scan line s (0 to 347) is 90
// bytes starting at hercules_scan_line_offset(s); byte b holds dots 8b to 8b + 7,
// dot 8b + k in bit 7 - k; a set bit lights the dot.
#pragma once

#include <cstdint>

inline constexpr int hercules_crtc_register_count = 12;
inline constexpr int hercules_bytes_per_line = 90;
inline constexpr int hercules_scan_lines = 348;
inline constexpr int hercules_cleared_bytes = 33000;  // page 0 and the first 232 bytes of page 1

// Values for registers 0 to 11 of the adapter's 6845 CRT controller.
extern const uint8_t hercules_crtc_values[hercules_crtc_register_count];

// Byte offset of scan line s from display_memory: four banks of 8192 bytes
// chosen by s mod 4, one line every 90 bytes within a bank.
constexpr int32_t hercules_scan_line_offset(int16_t s) { return (s / 4) * 90 + (s % 4) * 8192; }

// Switches the adapter into graphics on page 0 through write_port (0x3BF, 0x3B8,
// the twelve CRT controller registers through 0x3B4/0x3B5, display on), then
// writes 0 into the first 33000 bytes of view_state.display_memory.
void hercules_init();

// Packs the 720 bands of row_buffer into scan line view_state.row (mode 20) or
// into scan lines 2 row and 2 row + 1 (every other mode): dot k of byte b adds
// colour entry x weight 128 >> k in 16-bit unsigned arithmetic, and the byte is
// the low 8 bits of the sum. Colours come from colour_tables[view_state.colour_table].
void pack_hercules_row();
