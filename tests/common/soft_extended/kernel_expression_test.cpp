// The escape loop's expressions written with SoftExtended as they are written
// with long double (mixed with doubles, compared with 4.0) give the same iterates
// and the same counts.
#include <gtest/gtest.h>

#include <random>

#include "x87_reference.h"

namespace {

struct Orbit {
  double x, y;
  int count;
};

template <class Extended>
Orbit escape(double zr, double zi, double cr, double ci, int n) {
  double x = zr, y = zi;
  int i = 0;
  while (i < n) {
    const float t = static_cast<float>((Extended(x) * x - Extended(y) * y) + cr);
    y = static_cast<double>((Extended(x) * y) * 2.0 + ci);
    x = t;
    const Extended m = Extended(x) * x + Extended(y) * y;
    if (m > 4.0) break;
    ++i;
  }
  return {x, y, i};
}

TEST(SoftExtendedInTheKernel, IteratesAndCountsMatchTheCoprocessor) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<float> plane(-2.0f, 2.0f);
  for (int p = 0; p < 20000; ++p) {
    const double zr = plane(random) / 8, zi = plane(random) / 8, cr = plane(random), ci = plane(random);
    const auto soft = escape<SoftExtended>(zr, zi, cr, ci, 200);
    const auto x87 = escape<long double>(zr, zi, cr, ci, 200);
    ASSERT_EQ(soft.count, x87.count) << zr << " " << zi << " " << cr << " " << ci;
    ASSERT_EQ(bits_of(soft.x), bits_of(x87.x));
    ASSERT_EQ(bits_of(soft.y), bits_of(x87.y));
  }
}

}  // namespace
