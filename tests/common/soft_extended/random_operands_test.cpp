// SoftExtended against the coprocessor on millions of random operands: bit
// patterns weighted towards the ends of the exponent range, and values of the
// magnitudes the program computes with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "x87_reference.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int scale_down = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int scale_down = 16;
#else
constexpr int scale_down = 1;
#endif
#else
constexpr int scale_down = 1;
#endif

constexpr int pairs_per_test = (1 << 20) / scale_down;

// Each test stops at its first few mismatches instead of flooding the log.
constexpr int failures_to_show = 5;

class RandomOperands : public ::testing::Test {
 protected:
  std::mt19937_64 random{20261223};
  int failures = 0;

  uint64_t next() { return random(); }
  bool below(uint64_t n) { return next() % n == 0; }

  // An exponent at the ends of the range, around the float and double limits,
  // near 0, or anywhere.
  uint16_t exponent() {
    static constexpr int32_t centres[] = {0, 1, 0x7FFE, 0x7FFF, 16383, 16383 - 126, 16383 + 127, 16383 - 149,
                                          16383 - 1022, 16383 + 1023, 16383 - 1074, 16383 + 63, 16383 - 16445 / 2};
    const uint64_t r = next();
    if (r % 4 == 0) return static_cast<uint16_t>(r >> 8);
    const int32_t centre = centres[(r >> 2) % std::size(centres)];
    const int32_t e = centre + static_cast<int32_t>((r >> 16) % 9) - 4;
    return static_cast<uint16_t>(e < 0 ? 0 : e > 0x7FFF ? 0x7FFF : e);
  }

  // A significand with runs of ones or zeros now and then (where roundings
  // carry and ties sit), the integer bit almost always set.
  uint64_t significand() {
    uint64_t m = next();
    const uint64_t shape = next();
    if (shape % 4 == 0) m &= ~uint64_t{0} << (shape >> 8) % 64;  // low zeros
    if (shape % 5 == 0) m |= ~(~uint64_t{0} << (shape >> 16) % 64);  // low ones
    if (shape % 7 == 0) m = (uint64_t{1} << 63) | (uint64_t{1} << (shape >> 24) % 63);
    return shape % 16 == 0 ? m : m | (uint64_t{1} << 63);
  }

  SoftExtended pattern() {
    const uint16_t sign = below(2) ? 0x8000 : 0;
    const uint16_t e = exponent();
    // Half the denormal patterns keep the integer bit clear, as real denormals do.
    const uint64_t m = e == 0 && below(2) ? significand() >> 1 : significand();
    return SoftExtended::from_bits(static_cast<uint16_t>(sign | (e & 0x7FFF)), m);
  }

  // A value up to about 1e6 in magnitude, from a float or a double or the product
  // or quotient of two such: the program's values and its intermediate results.
  SoftExtended program_value() {
    std::uniform_real_distribution<double> mantissa(0.5, 1.0);
    auto leaf = [&]() -> SoftExtended {
      const double v = std::ldexp(mantissa(random), static_cast<int>(next() % 61) - 40) * (below(2) ? -1 : 1);
      return below(2) ? SoftExtended(static_cast<float>(v)) : SoftExtended(v);
    };
    switch (next() % 4) {
      case 0: return leaf() * leaf();
      case 1: return leaf() / leaf();
      case 2: return leaf() * leaf() + leaf();
      default: return leaf();
    }
  }

  void check_pair(SoftExtended a, SoftExtended b) {
    if (failures >= failures_to_show) return;
    const bool ok = matches_x87_binary(a, b) & matches_x87_stores(a) & matches_x87_stores(a * b);
    failures += !ok;
  }
};

TEST_F(RandomOperands, BitPatternsMatchTheCoprocessor) {
  for (int i = 0; i < pairs_per_test && failures < failures_to_show; ++i) check_pair(pattern(), pattern());
}

TEST_F(RandomOperands, ValuesOfTheProgramsRangeMatchTheCoprocessor) {
  for (int i = 0; i < pairs_per_test && failures < failures_to_show; ++i)
    check_pair(program_value(), program_value());
}

TEST_F(RandomOperands, LoadsOfFloatAndDoublePatternsMatchTheCoprocessor) {
  for (int i = 0; i < pairs_per_test && failures < failures_to_show; ++i) {
    const uint64_t r = next();
    float f;
    const uint32_t fb = static_cast<uint32_t>(r);
    std::memcpy(&f, &fb, 4);
    double d;
    std::memcpy(&d, &r, 8);
    const int32_t n = static_cast<int32_t>(r >> 32);
    const bool ok = matches_x87_loads(f) & matches_x87_loads(d) &
                    same_bits(SoftExtended(n), from_native(static_cast<long double>(n)));
    failures += !ok;
  }
}

}  // namespace
