// SoftExtended against the coprocessor on the operands where formats end and
// roundings turn: every operation on every pair of edge operands, and tables of
// exact ties, carries and thresholds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "x87_reference.h"

namespace {

SoftExtended bits(uint16_t sign_exponent, uint64_t significand) {
  return SoftExtended::from_bits(sign_exponent, significand);
}
SoftExtended ext(long double v) { return from_native(v); }

constexpr uint64_t J = uint64_t{1} << 63;  // the integer bit

// Magnitudes; each is also taken negative.
const SoftExtended edge_magnitudes[] = {
    bits(0, 0),                                // zero
    bits(0, 1),                                // smallest subnormal
    bits(0, 0x7FFFFFFFFFFFFFFF),               // largest subnormal
    bits(0, 0x4000000000000001),               // subnormal with bits at both ends
    bits(1, J),                                // smallest normal
    bits(1, J | 1),                            // just above it
    bits(0x7FFE, ~uint64_t{0}),                // largest finite
    bits(0x7FFE, J),                           // largest power of two
    bits(0x7FFF, J),                           // infinity
    bits(0x7FFF, J | (uint64_t{1} << 62)),     // quiet NaN, no payload (the default NaN when negative)
    bits(0x7FFF, J | (uint64_t{1} << 62) | 0x1234),  // quiet NaN with a payload
    bits(0x7FFF, J | 1),                       // signalling NaN
    bits(0x7FFF, J | 0x5678),                  // signalling NaN, another payload
    bits(0, J | 5),                            // pseudo-denormal: read as 2^-16382 scaled
    bits(0x3FFF, 0x4000000000000000),          // unnormal: unsupported
    bits(0x7FFF, 0),                           // pseudo-infinity: unsupported
    bits(0x7FFF, 0x4000000000000000),          // pseudo-NaN: unsupported
    ext(1.0L),
    ext(0x1.0000000000000002p0L),              // 1 + 1 ulp
    ext(0x1.fffffffffffffffep0L),              // 2 − 1 ulp
    ext(1.5L),
    ext(3.0L),
    ext(0x1p-64L),                             // half an ulp of 1
    ext(0x1.8p-64L),
    ext(0x1.0000000000000002p-64L),            // just above half an ulp of 1
    ext(0x1p63L),                              // where the 64-bit integers end
    ext(0x1.fffffep127L),                      // largest float
    ext(0x1.ffffffp127L),                      // float overflow threshold
    ext(0x1p-149L),                            // smallest float subnormal
    ext(0x1p-126L),                            // smallest float normal
    ext(0x1.fffffffffffffp1023L),              // largest double
    ext(0x1.fffffffffffff8p1023L),             // double overflow threshold
    ext(0x1p-1074L),                           // smallest double subnormal
    ext(0x1p-1022L),                           // smallest double normal
    ext(32767.5L),
    ext(2147483648.0L),
    ext(1e6L),
    ext(0.7L),
};

std::vector<SoftExtended> edge_operands() {
  std::vector<SoftExtended> all;
  for (SoftExtended m : edge_magnitudes) {
    all.push_back(m);
    all.push_back(-m);
  }
  return all;
}

TEST(SoftExtendedEdges, EveryOperationOnEveryPairMatchesTheCoprocessor) {
  const std::vector<SoftExtended> operands = edge_operands();
  for (SoftExtended a : operands)
    for (SoftExtended b : operands) matches_x87_binary(a, b);
}

TEST(SoftExtendedEdges, EveryStoreOfEveryOperandMatchesTheCoprocessor) {
  for (SoftExtended v : edge_operands()) matches_x87_stores(v);
}

TEST(SoftExtendedEdges, InvalidOperationsGiveTheDefaultNaN) {
  const SoftExtended inf = bits(0x7FFF, J), zero = bits(0, 0), one = ext(1.0L);
  const SoftExtended default_nan = bits(0xFFFF, 0xC000000000000000);
  for (SoftExtended r : {inf - inf, inf + -inf, zero * inf, -inf * zero, zero / zero, inf / -inf,
                         bits(0x3FFF, 0x4000000000000000) + one})
    EXPECT_TRUE(same_bits(r, default_nan)) << hex(r);
  EXPECT_TRUE(same_bits(one / zero, inf));
  EXPECT_TRUE(same_bits(-one / zero, -inf));
}

// Pairs whose exact result lies halfway between two neighbours (or just off),
// or carries out of the significand when rounded.
struct BinaryCase {
  long double a, b;
};
const BinaryCase sum_cases[] = {
    {1.0L, 0x1p-64L},                                   // tie, even is below
    {0x1.0000000000000002p0L, 0x1p-64L},                // tie, even is above
    {1.0L, 0x1.0000000000000002p-64L},                  // just above the tie: the low bit only as sticky
    {0x1.fffffffffffffffep0L, 0x1p-64L},                // tie rounds up and carries into the exponent
    {0x1.fffffffffffffffep0L, 0x1.fffffffffffffffep-65L},  // just below the tie: stays
    {0x1.fffffffffffffffep16383L, 0x1p16319L},          // tie at the largest finite: overflows
    {0x1.fffffffffffffffep16383L, 0x1.fffffffffffffffep16318L},  // just below: stays finite
    {0x1p-16445L, 0x1p-16445L},                          // subnormals add exactly
    {0x1p-16382L, -0x1p-16445L},                         // the smallest normal minus a subnormal
    // Exponents 65 apart, where an operand stops fitting beside the other in
    // 128 bits: below a tie, and a quarter ulp.
    {1.0L, 0x1.fffffffffffffffep-65L},
    {0x1.0000000000000002p0L, 0x1p-65L},
    {0x1p16383L, 0x1p16383L},                            // carries past the largest exponent
};
const BinaryCase difference_cases[] = {
    {2.0L, 0x1.8p-63L},                       // cancellation to a tie, even below
    {2.0L, 0x1.8p-62L},                       // cancellation to a tie, even above
    {1.0L, 0x1.0000000000000002p-65L},        // borrow with sticky below the guard bits
    {0x1.0000000000000002p0L, 0x1.fffffffffffffffep-1L},  // massive cancellation, exact
    {1.0L, 1.0L},                             // exact zero is +0
    {0x1p-16382L, 0x1.0000000000000002p-16382L},  // cancellation into the subnormals
    {1.0L, 0x1p-64L},                         // exponents 64 apart: exact
    {1.0L, 0x1.0000000000000002p-64L},        // 64 apart, a borrow below the last bit
    {1.0L, 0x1.8p-64L},                       // 64 apart, a tie below 1
    {1.0L, 0x1.0000000000000002p-65L},        // 65 apart, just past a tie
    {0x1p-16381L, 0x1p-16382L},               // down to the smallest normal exactly
};
const BinaryCase product_cases[] = {
    {0x1.00000001p0L, 0x1.00000001p0L},           // 1 + 2^-31 + 2^-64: tie, even below
    {0x1.00000001p0L, 0x1.00000003p0L},           // 1 + 2^-30 + 3·2^-64: tie, even above
    {0x1.00000003p0L, 0x1.00000003p0L},           // 1 + 6·2^-32 + 9·2^-64: tie, even below
    {0x1.00000001p0L, 0x1.00000000fffffffep0L},   // just below a tie by a bit far below
    {0x1.fffffffffffffffep0L, 0x1.fffffffffffffffep0L},
    {0x1.8p-16444L, 0.5L},                        // 1.5 subnormal ulps: tie rounds up to even
    {0x1.4p-16443L, 0.25L},                       // 1.25 subnormal ulps: down
    {0x1p-16445L, 0.5L},                          // half the smallest subnormal: tie to +0
    {0x1p-16445L, 0x1.0000000000000002p-1L},      // just above: the smallest subnormal
    {0x1p-8000L, 0x1p-8446L},                     // far below: zero with the sign
    {0x1.fffffffffffffffep-16383L, 0x1.0000000000000002p0L},  // rounds up into the smallest normal
    {0x1p8192L, 0x1p8192L},                       // overflow
    {0x1.ffffffp127L, 1.0L},                      // stays, not rounded to float
    {0x1p-8191L, 0x1p-8191L},                     // exactly the smallest normal
    {0x1.fffffffffffffffep-8192L, 0x1p-8191L},    // just below it: the largest subnormal
    {0x1.fffffffffffffffep8191L, 0x1p8192L},      // exactly the largest finite
    {0x1.fffffffffffffffep8191L, 0x1.0000000000000002p8192L},  // rounds up past it: overflow
};
const BinaryCase quotient_cases[] = {
    {1.0L, 3.0L},
    {2.0L, 3.0L},
    {1.0L, 0x1.fffffffffffffffep0L},
    {0x1.fffffffffffffffep0L, 0x1.fffffffffffffffcp0L},
    {0x1.8p-16444L, 2.0L},                        // tie in the subnormals, rounds to even (up)
    {0x1.8p-16443L, 4.0L},
    {0x1.4p-16443L, 4.0L},                        // 1.25 ulps: down
    {3.0L, 0x1p16383L},                           // deep underflow with remainder
    {0x1p16383L, 0x1p-2L},                        // overflow
    {1e6L, 0.7L},
};

TEST(SoftExtendedEdges, TiesCarriesAndThresholdsOfTheArithmetic) {
  for (std::span<const BinaryCase> table : {std::span<const BinaryCase>(sum_cases), std::span<const BinaryCase>(difference_cases),
                                             std::span<const BinaryCase>(product_cases), std::span<const BinaryCase>(quotient_cases)})
    for (const BinaryCase& c : table) {
      matches_x87_binary(ext(c.a), ext(c.b));
      matches_x87_binary(ext(-c.a), ext(c.b));
    }
}

TEST(SoftExtendedEdges, TheTableCasesRoundAsTheyClaim) {
  // A few of the ties spelled out, so that a wrong direction of rounding cannot
  // hide behind a wrong reference.
  EXPECT_TRUE(same_bits(ext(1.0L) + ext(0x1p-64L), ext(1.0L)));
  EXPECT_TRUE(same_bits(ext(0x1.0000000000000002p0L) + ext(0x1p-64L), ext(0x1.0000000000000004p0L)));
  EXPECT_TRUE(same_bits(ext(1.0L) + ext(0x1.0000000000000002p-64L), ext(0x1.0000000000000002p0L)));
  EXPECT_TRUE(same_bits(ext(0x1.fffffffffffffffep0L) + ext(0x1p-64L), ext(2.0L)));
  EXPECT_TRUE(same_bits(ext(1.0L) - ext(1.0L), bits(0, 0)));
  EXPECT_TRUE(same_bits(ext(0x1.8p-16444L) * ext(0.5L), bits(0, 2)));
  EXPECT_TRUE(same_bits(ext(0x1p-16445L) * ext(0.5L), bits(0, 0)));
}

// Values whose store to float or double is a tie, carries, overflows or
// becomes subnormal.
const long double store_cases[] = {
    0x1.000001p0L,                   // float tie, even below
    0x1.000003p0L,                   // float tie, even above
    0x1.0000010000000002p0L,         // just above a float tie
    0x1.ffffffp0L,                   // float rounds up and carries: 2
    0x1.fffffep127L,                 // largest float
    0x1.fffffefffffffffep127L,       // just below the float overflow threshold
    0x1.ffffffp127L,                 // the threshold: overflow
    0x1p128L,
    0x1p-150L,                       // half the smallest float subnormal: tie to 0
    0x1.0000000000000002p-150L,      // just above: the smallest subnormal
    0x1.8p-149L,                     // 1.5 float subnormal ulps: tie up to 2
    0x1.4p-148L,                     // 2.5 ulps: tie down to 2
    0x1.fffffcp-127L,                // largest float subnormal
    0x1.fffffep-127L,                // rounds up into the smallest float normal
    0x1.fffffdp-127L,                // subnormal tie, rounds to even (up, into the normals)
    0x1.0000000000000801p0L,         // double: just above a tie, only in the float's view
    0x1.00000000000008p0L,           // double tie, even below
    0x1.00000000000018p0L,           // double tie, even above
    0x1.fffffffffffff8p0L,           // double carries: 2
    0x1.fffffffffffffp1023L,         // largest double
    0x1.fffffffffffff7fep1023L,      // just below the double overflow threshold
    0x1.fffffffffffff8p1023L,        // the threshold: overflow
    0x1p-1075L,                      // half the smallest double subnormal: tie to 0
    0x1.0000000000000002p-1075L,
    0x1.8p-1074L,                    // tie up to 2 ulps
    0x1.4p-1073L,                    // tie down to 2 ulps
    0x1.ffffffffffffep-1023L,        // largest double subnormal
    0x1.fffffffffffffp-1023L,        // rounds up into the smallest double normal
    0x1.ffffffffffffe8p-1023L,       // subnormal tie, even below
};

// Values at the ends of the integer formats and at integer ties.
const long double integer_cases[] = {
    0.5L, 1.5L, 2.5L, 0x1.fffffffffffffffep-2L, 0x1.0000000000000002p-1L,
    32767.0L, 32767.4L, 32767.5L, 32767.9L, 32768.0L, 32766.5L,
    -32768.0L, -32768.4L, -32768.5L, -32768.6L, -32768.9L, -32769.0L, -32767.5L, -32769.5L,
    2147483647.0L, 2147483647.5L, 2147483648.0L, 2147483646.5L,
    -2147483648.0L, -2147483648.5L, -2147483648.6L, -2147483649.0L,
    0x1p62L + 0.5L, 0x1p62L + 1.5L, 0x1.fffffffffffffffep62L, 0x1p63L, -0x1p63L, -0x1.0000000000000002p63L,
    0x1p64L, 1e300L, 0x1p-16445L,
};

TEST(SoftExtendedEdges, StoresAtTiesThresholdsAndIntegerEnds) {
  for (std::span<const long double> table : {std::span<const long double>(store_cases), std::span<const long double>(integer_cases)})
    for (long double v : table) {
      matches_x87_stores(ext(v));
      matches_x87_stores(ext(-v));
    }
}

TEST(SoftExtendedEdges, IntegerStoresAsTheProgramMeetsThem) {
  EXPECT_EQ(store_to_int16(ext(-32768.5L)).value, -32768);
  EXPECT_FALSE(store_to_int16(ext(-32768.5L)).invalid);
  EXPECT_TRUE(store_to_int16(ext(32767.5L)).invalid);
  EXPECT_EQ(store_to_int16(ext(32767.5L)).value, INT16_MIN);
  EXPECT_EQ(store_to_int32(ext(2147483647.5L)).value, INT32_MIN);
  // The fixed-point conversion truncates through 64 bits: the magnitude 2^63 is
  // where the integer indefinite starts (but -2^63 itself is representable).
  EXPECT_TRUE(store_to_int64(ext(0x1p63L), IntegerRounding::toward_zero).invalid);
  EXPECT_FALSE(store_to_int64(ext(-0x1p63L), IntegerRounding::toward_zero).invalid);
  EXPECT_EQ(store_to_int64(ext(0x1p63L - 1024), IntegerRounding::toward_zero).value, INT64_C(0x7FFFFFFFFFFFFC00));
  EXPECT_TRUE(store_to_int64(bits(0x7FFF, J | (uint64_t{1} << 62))).invalid);
}

const float float_loads[] = {
    0.0f, FLT_TRUE_MIN, 0x1.fffffcp-127f, FLT_MIN, FLT_MAX, 1.0f, 0.7f,
    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
};
const double double_loads[] = {
    0.0, DBL_TRUE_MIN, 0x1.ffffffffffffep-1023, DBL_MIN, DBL_MAX, 1.0, 0.7,
    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
};

TEST(SoftExtendedEdges, LoadsOfEdgeFloatsDoublesAndIntegers) {
  for (float f : float_loads) {
    matches_x87_loads(f);
    matches_x87_loads(-f);
  }
  for (uint32_t b : {0x7F800001u, 0xFFA00000u, 0x7FC00001u}) {  // signalling and payload NaNs
    float f;
    std::memcpy(&f, &b, 4);
    matches_x87_loads(f);
  }
  for (double d : double_loads) {
    matches_x87_loads(d);
    matches_x87_loads(-d);
  }
  for (uint64_t b : {0x7FF0000000000001ull, 0xFFF4000000000000ull, 0x7FF8000000000001ull}) {
    double d;
    std::memcpy(&d, &b, 8);
    matches_x87_loads(d);
  }
  for (int32_t i : {0, 1, -1, 32767, -32768, INT32_MAX, INT32_MIN, 0x12345678})
    EXPECT_TRUE(same_bits(SoftExtended(i), from_native(static_cast<long double>(i)))) << i;
  for (int16_t i : {int16_t{0}, int16_t{-1}, int16_t{INT16_MAX}, int16_t{INT16_MIN}})
    EXPECT_TRUE(same_bits(SoftExtended(i), from_native(static_cast<long double>(i)))) << i;
}

}  // namespace
