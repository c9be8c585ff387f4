// The engines' division-free band against band_of_count.
#include <gtest/gtest.h>

#include "fractal/engines/lanes/band_scale.h"
#include "fractal/escape_band.h"

namespace {

// Every budget, at every count where the band changes and next to it (where a
// rounded reciprocal would first go wrong), and at 0 and n.
TEST(BandScale, MatchesTheDivisionAtEveryBandEdgeOfEveryBudget) {
  for (int n = 1; n <= 32767; ++n) {
    const BandScale scale = band_scale_of(static_cast<int16_t>(n));
    for (int b = 0; b <= 32; ++b) {
      const int edge = (b * n + 31) / 32;  // the first count of band b
      for (int count = edge - 1; count <= edge + 1; ++count) {
        if (count < 0 || count > n) continue;
        ASSERT_EQ(scaled_band(scale, count), band_of_count(static_cast<int16_t>(count), static_cast<int16_t>(n)))
            << "n " << n << " count " << count;
      }
    }
  }
}

TEST(BandScale, MatchesTheDivisionForEveryCountOfSomeBudgets) {
  for (int n : {1, 2, 3, 31, 32, 33, 100, 1000, 1023, 1024, 4095, 9999, 32766, 32767}) {
    const BandScale scale = band_scale_of(static_cast<int16_t>(n));
    for (int count = 0; count <= n; ++count)
      ASSERT_EQ(scaled_band(scale, count), band_of_count(static_cast<int16_t>(count), static_cast<int16_t>(n)))
          << "n " << n << " count " << count;
  }
}

}  // namespace
