#include "pc/hercules_adapter.h"

#include <algorithm>
#include <cstring>

namespace {

// The 6845's registers hold only these bits.
constexpr uint8_t crtc_register_mask[HerculesAdapter::crtc_registers] = {
    0xFF, 0xFF, 0xFF, 0xFF,  // R0-R3: horizontal total, displayed, sync position, sync widths
    0x7F, 0x1F, 0x7F, 0x7F,  // R4-R7: vertical total, adjust, displayed, sync position
    0x03, 0x1F, 0x7F, 0x1F,  // R8-R11: interlace, maximum scan line, cursor start, end
    0x3F, 0xFF, 0x3F, 0xFF,  // R12-R15: start address high, low; cursor address high, low
    0x3F, 0xFF,              // R16-R17: light pen high, low
};

// The CRTC's values in the monochrome text mode, 80 x 25 characters of 14 lines.
constexpr uint8_t text_crtc[HerculesAdapter::crtc_registers] = {
    0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02,
    0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

constexpr uint8_t config_allow_graphics = 0x01, config_allow_page1 = 0x02;
constexpr uint8_t mode_graphics = 0x02, mode_display_on = 0x08, mode_page1 = 0x80;
constexpr uint8_t mode_text_default = 0x28;  // text, display on, blinking

constexpr size_t page_size = 0x8000;
constexpr size_t bank_size = 0x2000;

// The eight dots of each byte, its most significant bit first, as 0 or 1.
using EightDots = std::array<uint8_t, 8>;
constexpr std::array<EightDots, 256> dots_of_byte = [] {
  std::array<EightDots, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int dot = 0; dot < 8; ++dot) table[byte][dot] = static_cast<uint8_t>((byte >> (7 - dot)) & 1);
  return table;
}();

}  // namespace

HerculesAdapter::HerculesAdapter() { reset(); }

void HerculesAdapter::write_port(uint16_t port, uint8_t value) {
  if (observer_) observer_({port, value});
  ++port_changes_;
  switch (port) {
    case config_port: config_ = value; break;
    case mode_port: mode_control_ = value; break;
    case index_port: crtc_index_ = value; break;
    case data_port:
      if (crtc_index_ < crtc_registers) crtc_[crtc_index_] = value & crtc_register_mask[crtc_index_];
      break;
    default: break;
  }
}

bool HerculesAdapter::showing_graphics() const {
  return (config_ & config_allow_graphics) && (mode_control_ & mode_graphics) && (mode_control_ & mode_display_on);
}

bool HerculesAdapter::showing_page1() const {
  return (config_ & config_allow_page1) && (mode_control_ & mode_page1);
}

MonoFrame HerculesAdapter::decode() const {
  MonoFrame frame;
  decode(frame);
  return frame;
}

// The card fetches two bytes per character clock from memory address
// page + (row address & 3) * 8 KiB + (MA * 2 mod 8 KiB), MA counting character
// clocks from the start address (R12:R13) and advancing by R1 per character row.
void HerculesAdapter::decode(MonoFrame& frame) const {
  if (!showing_graphics()) {
    frame.width = frame.height = 0;
    frame.dots.clear();
    return;
  }
  const int clocks = crtc_[1];
  const int lines_per_row = crtc_[9] + 1;
  const int full_width = clocks * 16;
  const int full_height = crtc_[6] * lines_per_row;
  frame.width = std::min(full_width, static_cast<int>(max_frame_side));
  frame.height = std::min(full_height, static_cast<int>(max_frame_side));
  frame.dots.resize(static_cast<size_t>(frame.width) * frame.height);  // every dot is written below

  // The frame's width is a whole number of character clocks: R1 x 16 or 1024.
  const size_t page = showing_page1() ? page_size : 0;
  const unsigned start = (static_cast<unsigned>(crtc_[12]) << 8) | crtc_[13];
  const int clocks_shown = frame.width / 16;
  for (int s = 0; s < frame.height; ++s) {
    const uint8_t* bank = memory_.data() + page + static_cast<size_t>((s % lines_per_row) & 3) * bank_size;
    const unsigned row_start = start + static_cast<unsigned>(s / lines_per_row) * clocks;
    uint8_t* out = frame.dots.data() + static_cast<size_t>(s) * frame.width;
    for (int c = 0; c < clocks_shown; ++c) {
      const unsigned ma = row_start + static_cast<unsigned>(c);
      std::memcpy(out + 16 * c, dots_of_byte[bank[(ma * 2) % bank_size]].data(), 8);
      std::memcpy(out + 16 * c + 8, dots_of_byte[bank[(ma * 2 + 1) % bank_size]].data(), 8);
    }
  }
}

void HerculesAdapter::reset() {
  config_ = 0;
  mode_control_ = mode_text_default;
  crtc_index_ = 0;
  std::copy(std::begin(text_crtc), std::end(text_crtc), crtc_.begin());
  ++port_changes_;
}
