/*
 * Maps 24-bit colours to the indices 16 to 255, one at a time or for a whole palette, by squared
 * distance in RGB. The palette form hands out its indices once, in the constructor; lookups then
 * search the sorted result and fall back on the single-colour way for a colour that has no entry.
 */
#include "pc/terminal/colour_256.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace {

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

int nearest_cube_step(int value) {
  int best = 0;
  // The strict comparison keeps the lower step on a tie: 115 is 20 away from both 95 and 135 and
  // gives step 1.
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
  // Undoes 16 + 36 * red + 6 * green + blue: index 110 gives 94, so steps 2, 3 and 4, the colour
  // 135, 175, 215.
  const int cube = index - 16;
  return {static_cast<uint8_t>(cube_levels[cube / 36]), static_cast<uint8_t>(cube_levels[cube / 6 % 6]),
          static_cast<uint8_t>(cube_levels[cube % 6])};
}

uint8_t nearest_256_colour(Rgb colour) {
  const auto cube =
      static_cast<uint8_t>(16 + 36 * nearest_cube_step(colour.r) + 6 * nearest_cube_step(colour.g) +
                           nearest_cube_step(colour.b));
  const int mean = (colour.r + colour.g + colour.b) / 3;
  // Adding 5 rounds to the nearest step: a mean of 100 gives 97 / 10 = 9, the grey 98. Bright
  // means are held at step 23 below.
  const int step = mean < 8 ? 0 : (mean - 8 + 5) / 10;
  const auto grey = static_cast<uint8_t>(232 + (step > 23 ? 23 : step));
  return distance(colour, colour_of_256_index(grey)) < distance(colour, colour_of_256_index(cube)) ? grey : cube;
}

namespace {

uint32_t packed(Rgb c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }

constexpr int first_fixed_index = 16;

}  // namespace

Colours256::Colours256(const std::array<Rgb, 256>& palette) {
  std::vector<Rgb> colours;
  for (Rgb c : palette)
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
  // Every pair of a colour and an index, nearest first; ties in palette order,
  // then index order, so the choice is the same on every run.
  std::vector<std::tuple<int, int, int>> pairs;  // distance, colour, index
  pairs.reserve(colours.size() * (256 - first_fixed_index));
  for (int c = 0; c < static_cast<int>(colours.size()); ++c)
    for (int i = first_fixed_index; i < 256; ++i)
      pairs.emplace_back(distance(colours[c], colour_of_256_index(static_cast<uint8_t>(i))), c, i);
  std::sort(pairs.begin(), pairs.end());
  std::vector<bool> colour_done(colours.size(), false);
  std::array<bool, 256> index_taken{};
  for (const auto& [d, c, i] : pairs) {
    // A pair counts only while both its colour and its index are free; colours left when the
    // indices run out get no entry.
    if (colour_done[c] || index_taken[i]) continue;
    colour_done[c] = true;
    index_taken[i] = true;
    chosen_.emplace_back(packed(colours[c]), static_cast<uint8_t>(i));
  }
  std::sort(chosen_.begin(), chosen_.end());
}

uint8_t Colours256::index_of(Rgb colour) const {
  const uint32_t key = packed(colour);
  // 0 is the lowest index a pair can hold, so the search stops at the key's entry whatever its
  // index.
  const auto at = std::lower_bound(chosen_.begin(), chosen_.end(), std::pair<uint32_t, uint8_t>{key, 0});
  if (at != chosen_.end() && at->first == key) return at->second;
  return nearest_256_colour(colour);
}
