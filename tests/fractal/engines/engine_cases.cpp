/*
 * Draws test rows from the caller's generator and checks engine output against the kernel's, byte
 * for byte. A row carries its path and budget with its points; kernel_bands turns that path into
 * the global arith_switch before calling escape_band. The expected bands are therefore computed
 * first, and the switch stays set, unrestored, while the engines run.
 */
#include "engine_cases.h"

#include <gtest/gtest.h>

#include <iomanip>

#include "common/arith.h"
#include "common/view_state.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/row_engine.h"
#include "fractal/escape_band.h"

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
  // One draw in three takes any budget from 0 to 32767; the rest pick from the table, the only
  // source of a negative one.
  row.n = rng() % 3 == 0 ? static_cast<int16_t>(rng() % 32768) : budgets[rng() % std::size(budgets)];
  // Centres mostly near the set; the fixed path also far out, where values wrap.
  const double spread = path == ArithPath::fixed && rng() % 8 == 0 ? 4000.0 : 2.0;
  const float hc = uniform(rng, -spread, spread), vc = uniform(rng, -spread, spread);
  const bool z0_zero = rng() % 3 == 0;
  // On the Julia plane this pair is c, so z0_zero leaves it random; only a Mandelbrot row is given
  // an exact 0 start.
  const float other_r = z0_zero && !julia ? 0.0f : uniform(rng, -1.5, 1.5);
  const float other_i = z0_zero && !julia ? 0.0f : uniform(rng, -1.5, 1.5);
  const int mode = static_cast<int>(rng() % std::size(widths));
  const int16_t width = widths[mode], height = heights[mode];
  // The exponent is uniform, so every halving of the range is equally likely. At 10 * 2^-27, about
  // 7.5e-8, a 320-column step is near 2.3e-10, and neighbouring columns can round to the same
  // float.
  const float range = static_cast<float>(10.0 * std::exp2(-std::uniform_real_distribution<double>(0, 27)(rng)));
  const float step = range / width;
  const float aspect = static_cast<float>(width * 0.8 / height);
  const int16_t centre_col = width / 2, centre_row = height / 2;

  int count = row.n > 4096 ? max_count / 3 : max_count;
  // Keeps the modulus below at 1 or more: 720 points on a 320-column view would make it -399.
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

std::vector<uint8_t> kernel_bands(const PointRow& row) {
  view_state.arith_switch = row.path == ArithPath::fixed ? '1' : 0;
  std::vector<uint8_t> bands;
  for (size_t k = 0; k < row.zr.size(); ++k)
    bands.push_back(static_cast<uint8_t>(escape_band(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.n)));
  return bands;
}

void expect_all_engines_agree(const PointRow& row, const std::string& what) {
  const std::vector<uint8_t> expected = kernel_bands(row);
  for (const EngineEntry* e = engines_begin(); e != engines_end(); ++e) {
    if (e->path != row.path || (e->needs_avx2 && !cpu_has_avx2())) continue;
    // The extra byte is a guard, and gives an empty row a valid buffer too.
    std::vector<uint8_t> got(row.zr.size() + 1, 0xEE);
    e->run(row.inputs(), got.data());
    // A fatal assertion returns from this function only, so callers that loop test HasFatalFailure
    // to stop.
    ASSERT_EQ(got.back(), 0xEE) << e->name << " wrote past the row; " << what;
    for (size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(got[k], expected[k]) << e->name << " at point " << k << std::setprecision(9) << " (zr " << row.zr[k]
                                     << " zi " << row.zi[k] << " cr " << row.cr[k] << " ci " << row.ci[k] << " n "
                                     << row.n << "); " << what;
  }
}
