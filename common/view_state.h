// The one record of program state, with the colour tables and the row buffer
// that live beside it for the whole run. Integers are 16-bit signed unless
// noted; reals are single precision.
#pragma once

#include <cstdint>

#include "common/types.h"

struct ViewState {
  DisplayMode display_mode = 0;
  int16_t width = 640;
  int16_t height = 200;
  int16_t colour_table = 0;
  int16_t vga_palette_set = 0;
  int16_t cga_alt_palette = 0;
  char arith_switch = 0;           // '1' selects fixed-point iteration
  uint8_t xor_mask = 15;           // colour bits the cross-hair inverts below mode 20
  uint8_t* display_memory = nullptr;  // segment B000h, offset 0: the Hercules display memory
  int16_t iterations = 0;
  PlaneKind plane = 0;
  float zr = 0, zi = 0, cr = 0, ci = 0;
  float range = 0;
  float step = 0;
  float aspect = 0;
  int16_t centre_col = 0, centre_row = 0;
  float cur_zr = 0, cur_zi = 0, cur_cr = 0, cur_ci = 0;
  int16_t row = 0, col = 0;
  uint8_t last_key = 0;
};

extern ViewState view_state;
extern ColourTable colour_tables[colour_table_count];  // defined with the built-in tables (display/)
extern RowBuffer row_buffer;
