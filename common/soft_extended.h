// SoftExtended: the x87 coprocessor's 80-bit extended format in software, for a
// build whose long double is not that format. Every operation gives the bit
// pattern the coprocessor gives in round-to-nearest-even mode with extended
// precision and every exception masked: gradual underflow, overflow to infinity,
// the default NaN ("real indefinite") for invalid operations and for the
// unsupported encodings (unnormals, pseudo-infinities, pseudo-NaNs), and the
// coprocessor's choice of NaN when operands are NaNs.
#pragma once

#include <cstdint>

class SoftExtended {
 public:
  SoftExtended() = default;  // +0
  // Exact, as a load (FILD, FLD) is; a signalling NaN is loaded quiet.
  SoftExtended(int16_t v);
  SoftExtended(int32_t v);
  SoftExtended(float v);
  SoftExtended(double v);

  static SoftExtended from_bits(uint16_t sign_exponent, uint64_t significand) {
    SoftExtended r;
    r.sign_exponent_ = sign_exponent;
    r.significand_ = significand;
    return r;
  }
  // Bit 15 the sign, bits 14-0 the exponent biased by 16383.
  uint16_t sign_exponent() const { return sign_exponent_; }
  // Bit 63 the explicit integer bit.
  uint64_t significand() const { return significand_; }

  // Rounded to nearest even, as a store (FST) is.
  explicit operator float() const;
  explicit operator double() const;

 private:
  uint64_t significand_ = 0;
  uint16_t sign_exponent_ = 0;
};

// Each rounded once to 64 bits.
SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
// FCHS and FABS: only the sign changes, NaNs included.
SoftExtended operator-(SoftExtended a);
SoftExtended abs(SoftExtended a);

// A NaN or an unsupported encoding is unordered: every comparison is false.
bool operator==(SoftExtended a, SoftExtended b);
bool operator<(SoftExtended a, SoftExtended b);
bool operator<=(SoftExtended a, SoftExtended b);
bool operator>(SoftExtended a, SoftExtended b);
bool operator>=(SoftExtended a, SoftExtended b);
bool is_nan(SoftExtended a);  // NaNs and unsupported encodings

// A store to single or double precision. overflow is set when the value lies
// beyond the destination's range: it is infinite, or it rounds to infinity.
template <class T>
struct StoredReal {
  T value;
  bool overflow;
};
StoredReal<float> store_to_float(SoftExtended v);
StoredReal<double> store_to_double(SoftExtended v);

// An integer store (FIST, FISTP; toward_zero as with the rounding control set
// to chop, FISTTP). A NaN, an infinity, an unsupported encoding or a rounded
// value outside the type gives the integer indefinite, the type's lowest value,
// and sets invalid: the coprocessor's invalid-operation exception.
enum class IntegerRounding { nearest_even, toward_zero };
template <class T>
struct StoredInteger {
  T value;
  bool invalid;
};
StoredInteger<int16_t> store_to_int16(SoftExtended v, IntegerRounding rounding = IntegerRounding::nearest_even);
StoredInteger<int32_t> store_to_int32(SoftExtended v, IntegerRounding rounding = IntegerRounding::nearest_even);
StoredInteger<int64_t> store_to_int64(SoftExtended v, IntegerRounding rounding = IntegerRounding::nearest_even);
