#include "display/hercules_driver.h"

#include <cstring>

#include "common/view_state.h"
#include "pc/platform.h"

const uint8_t hercules_crtc_values[hercules_crtc_register_count] = {
    53,  // 0 horizontal total: 54 character clocks of 16 dots
    45,  // 1 horizontal displayed: 45 clocks, 720 dots, 90 bytes
    46,  // 2 horizontal sync position
    7,   // 3 horizontal sync width
    91,  // 4 vertical total: 92 character rows
    2,   // 5 vertical total adjust, in scan lines
    87,  // 6 vertical displayed: 87 rows
    87,  // 7 vertical sync position
    2,   // 8 interlace mode
    3,   // 9 maximum scan line: 4 scan lines a row, each in its own 8192-byte bank
    0,   // 10 cursor start
    0,   // 11 cursor end
};

namespace {
constexpr uint16_t port_config = 0x3BF;
constexpr uint16_t port_mode = 0x3B8;
constexpr uint16_t port_crtc_index = 0x3B4;
constexpr uint16_t port_crtc_data = 0x3B5;
constexpr uint8_t config_graphics_and_page1 = 3;
constexpr uint8_t mode_graphics_display_off = 2;
constexpr uint8_t mode_graphics_display_on = 0x0A;

// The byte for dots 8b to 8b + 7 of the row buffer.
uint8_t packed_byte(const int16_t* colours, int b) {
  uint16_t sum = 0;
  uint16_t weight = 128;
  for (int k = 0; k < 8; ++k) {
    const uint16_t entry = static_cast<uint16_t>(colours[row_buffer[8 * b + k]]);
    sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(entry * weight));
    weight = static_cast<uint16_t>(weight / 2);
  }
  return static_cast<uint8_t>(sum & 0xFF);
}
}  // namespace

void hercules_init() {
  write_port(port_config, config_graphics_and_page1);
  write_port(port_mode, mode_graphics_display_off);
  for (int i = 0; i < hercules_crtc_register_count; ++i) {
    write_port(port_crtc_index, static_cast<uint8_t>(i));
    write_port(port_crtc_data, hercules_crtc_values[i]);
  }
  write_port(port_mode, mode_graphics_display_on);
  std::memset(view_state.display_memory, 0, hercules_cleared_bytes);
}

void pack_hercules_row() {
  const int16_t* colours = colour_tables[view_state.colour_table];
  const int16_t r = view_state.row;
  const bool doubled = view_state.display_mode != mode_hercules;
  const int32_t first = hercules_scan_line_offset(doubled ? static_cast<int16_t>(2 * r) : r);
  const int32_t second = hercules_scan_line_offset(static_cast<int16_t>(2 * r + 1));
  for (int b = 0; b < hercules_bytes_per_line; ++b) {
    const uint8_t byte = packed_byte(colours, b);
    view_state.display_memory[first + b] = byte;
    if (doubled) view_state.display_memory[second + b] = byte;
  }
}
