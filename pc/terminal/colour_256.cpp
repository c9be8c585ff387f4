#include "pc/terminal/colour_256.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

int nearest_cube_step(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(cube_levels[i] - value) < std::abs(cube_levels[best] - value)) best = i;
  return best;
}

int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb colour_of_256_index(uint8_t index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const int cube = index - 16;
  return {static_cast<uint8_t>(cube_levels[cube / 36]), static_cast<uint8_t>(cube_levels[cube / 6 % 6]),
          static_cast<uint8_t>(cube_levels[cube % 6])};
}

uint8_t nearest_256_colour(Rgb colour) {
  const auto cube =
      static_cast<uint8_t>(16 + 36 * nearest_cube_step(colour.r) + 6 * nearest_cube_step(colour.g) +
                           nearest_cube_step(colour.b));
  const int mean = (colour.r + colour.g + colour.b) / 3;
  const int step = mean < 8 ? 0 : (mean - 8 + 5) / 10;
  const auto grey = static_cast<uint8_t>(232 + (step > 23 ? 23 : step));
  return distance(colour, colour_of_256_index(grey)) < distance(colour, colour_of_256_index(cube)) ? grey : cube;
}
