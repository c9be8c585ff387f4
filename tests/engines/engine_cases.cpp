/*
 * Builds a random run of neighbouring points on one screen row, as input for the engine tests. The
 * budget, centre, scale and screen size are drawn first, and each column is then turned into a
 * point. All draws come from the caller's generator, so adding or reordering one changes every
 * later case for the same seed.
 */
#include "engine_cases.h"

#include "common/arith.h"

namespace {

float uniform(std::mt19937_64& rng, double lo, double hi) {
  return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
}

const int16_t budgets[] = {-5, 0, 1, 2, 7, 8, 31, 32, 100, 255, 1024, 2048, 4095, 32767};
const int16_t widths[] = {320, 360, 640, 720};
const int16_t heights[] = {200, 174, 480, 348};

}  // namespace

PointRow random_view_row(std::mt19937_64& rng, ArithPath path, int max_count) {
  PointRow row;
  row.path = path;
  const bool julia = rng() % 2;
  // One row in three takes any budget from 0 to 32767; the others use the edge values listed
  // above, including negative and zero.
  row.n = rng() % 3 == 0 ? static_cast<int16_t>(rng() % 32768) : budgets[rng() % std::size(budgets)];
  // Centres mostly near the set; the fixed path also far out, where values wrap.
  const double spread = path == ArithPath::fixed && rng() % 8 == 0 ? 4000.0 : 2.0;
  const float hc = uniform(rng, -spread, spread), vc = uniform(rng, -spread, spread);
  const bool z0_zero = rng() % 3 == 0;
  const float other_r = z0_zero && !julia ? 0.0f : uniform(rng, -1.5, 1.5);
  const float other_i = z0_zero && !julia ? 0.0f : uniform(rng, -1.5, 1.5);
  const int mode = static_cast<int>(rng() % std::size(widths));
  const int16_t width = widths[mode], height = heights[mode];
  const float range = static_cast<float>(10.0 * std::exp2(-std::uniform_real_distribution<double>(0, 27)(rng)));
  const float step = range / width;
  const float aspect = static_cast<float>(width * 0.8 / height);
  const int16_t centre_col = width / 2, centre_row = height / 2;

  // Large budgets get a third of the points to limit the running time. The cap at width keeps the
  // divisor below at 1 or more.
  int count = row.n > 4096 ? max_count / 3 : max_count;
  if (count > width) count = width;
  const int first_col = static_cast<int>(rng() % (width - count + 1));
  const int16_t r = static_cast<int16_t>(rng() % height);
  const float v = static_cast<float>(vc - (widen(static_cast<int16_t>(r - centre_row)) * step) * aspect);
  for (int col = first_col; col < first_col + count; ++col) {
    const float h = static_cast<float>(widen(static_cast<int16_t>(col - centre_col)) * step + hc);
    if (julia)
      row.add(h, v, other_r, other_i);
    else
      row.add(other_r, other_i, h, v);
  }
  return row;
}
