// The xterm 256-colour palette's fixed part: the 6 x 6 x 6 cube (16..231) and
// the grey ramp (232..255). The first sixteen are left out because every
// terminal theme shows them differently.
//   nearest_256_colour: the nearest index to one colour.
//   Colours256: indices for the colours of a palette such that distinct colours
//   get distinct indices, each as near as the others allow.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/rgb.h"

uint8_t nearest_256_colour(Rgb colour);
Rgb colour_of_256_index(uint8_t index);  // for 16..255

class Colours256 {
 public:
  // Every colour at its nearest index.
  Colours256() = default;
  // The distinct colours of `palette` paired with indices, the nearest pair of
  // a colour and an index not yet taken first; beyond 240 distinct colours the
  // rest take their nearest index.
  explicit Colours256(const std::array<Rgb, 256>& palette);

  // The index chosen for a colour of the palette; the nearest for any other.
  uint8_t index_of(Rgb colour) const;

 private:
  std::vector<std::pair<uint32_t, uint8_t>> chosen_;  // packed colour, index; sorted by colour
};
