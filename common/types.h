// The shared types of the program.
#pragma once

#include <cstdint>

// Codes of the display modes: below 20 the PC BIOS video modes handed to the
// platform, 20 and 21 this program's own codes for the Hercules driver.
using DisplayMode = int16_t;
inline constexpr DisplayMode mode_cga_320x200 = 4;
inline constexpr DisplayMode mode_ega_320x200 = 13;
inline constexpr DisplayMode mode_ega_640x200 = 14;
inline constexpr DisplayMode mode_ega_640x350 = 16;
inline constexpr DisplayMode mode_vga_640x480 = 18;
inline constexpr DisplayMode mode_hercules = 20;
inline constexpr DisplayMode mode_hercules_coarse = 21;

// Whether the mode is drawn by the Hercules driver (from the row buffer) rather
// than handed to the platform as a BIOS video mode.
constexpr bool is_hercules_mode(DisplayMode mode) { return mode >= mode_hercules; }

// Which pair of parameters spans the screen.
using PlaneKind = int16_t;
inline constexpr PlaneKind plane_mandelbrot = 0;  // Cr and Ci span the screen
inline constexpr PlaneKind plane_julia = 1;       // Zr and Zi span the screen

// The kernel's result for one point, 0 to 31; 31 also for points that never escape.
using Band = int16_t;
inline constexpr Band band_count = 32;

// 32 colour indices, one per band.
using ColourTable = int16_t[band_count];
inline constexpr int colour_table_count = 10;

// 16 colours 0x00BBGGRR with 6-bit components, for the VGA palette entries 0 to 15.
using VgaPaletteSet = uint32_t[16];

// One screen row of bands.
inline constexpr int row_buffer_size = 800;
using RowBuffer = uint8_t[row_buffer_size];

// Extended key codes, as they follow the 0 prefix.
namespace key {
inline constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
                         f10 = 68;
inline constexpr uint8_t up = 72, left = 75, right = 77, down = 80, end = 79;
inline constexpr uint8_t stop_upper = 'S', stop_lower = 's';
}  // namespace key
