#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "control/view_description.h"

namespace {

std::string by_to_chars(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

float from_bits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The text made without to_chars (for the browser build) is to_chars' text.
TEST(ShortestRealText, MatchesToCharsOnEdges) {
  const float edges[] = {
      0.0f, -0.0f, 1.0f, -0.5f, 3.0f, 0.2501f, 0.0002f, 1e-7f, 100000.0f,  // fixed or scientific, whichever is shorter
      0.001f, 10000.0f,                                                   // a tie: fixed
      1e10f, 123456792.0f, 16777216.0f, 16777217.0f, 1234567.0f,          // whole numbers: their exact digits
      9.999999e9f, 0.1f, 0.3f, 2.5f, 1e38f, 3.4e38f,
      std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
      from_bits(0x007FFFFF),  // the largest subnormal
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
  };
  for (const float value : edges) EXPECT_EQ(shortest_real_text(value), by_to_chars(value)) << by_to_chars(value);
}

TEST(ShortestRealText, MatchesToCharsOnRandomValues) {
  std::mt19937 random(16);
  for (int i = 0; i < 300000; ++i) {
    uint32_t bits = random();
    // Half of them near 1, where the view's values are.
    if (i % 2 == 0) bits = (bits & 0x807FFFFFu) | (uint32_t(127 - 24 + int(bits % 48)) << 23);
    const float value = from_bits(bits);
    if (std::isnan(value)) continue;
    ASSERT_EQ(shortest_real_text(value), by_to_chars(value)) << std::hex << bits;
  }
}

}  // namespace
