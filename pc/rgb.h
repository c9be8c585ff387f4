// A colour as the monitor shows it, 8 bits per component.
#pragma once

#include <cstdint>

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
