// A key as the BIOS buffers it: an ordinary key is its character (1 to 255);
// an extended key has low byte 0 and its code in the high byte (F1 is 59 << 8).
#pragma once

#include <cstdint>

using KeyWord = uint16_t;
constexpr KeyWord extended_key(uint8_t code) { return static_cast<KeyWord>(code << 8); }
inline constexpr uint8_t print_screen_code = 134;  // F12: the platform's print-screen key
