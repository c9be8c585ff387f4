// SoftExtended: the x87 coprocessor's 80-bit extended format in software, for a
// build whose long double is not that format. Every operation gives the bit
// pattern the coprocessor gives in round-to-nearest-even mode with extended
// precision and every exception masked: gradual underflow, overflow to infinity,
// the default NaN ("real indefinite") for invalid operations and for the
// unsupported encodings (unnormals, pseudo-infinities, pseudo-NaNs), and the
// coprocessor's choice of NaN when operands are NaNs.
#pragma once

#include <cstdint>
#include <cstring>

class SoftExtended {
 public:
  SoftExtended() = default;  // +0
  // Exact, as a load (FILD, FLD) is; a signalling NaN is loaded quiet.
  inline SoftExtended(int16_t v);
  inline SoftExtended(int32_t v);
  inline SoftExtended(float v);
  inline SoftExtended(double v);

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
  inline explicit operator float() const;
  inline explicit operator double() const;

 private:
  uint64_t significand_ = 0;
  uint16_t sign_exponent_ = 0;
};

// Each rounded once to 64 bits.
inline SoftExtended operator+(SoftExtended a, SoftExtended b);
inline SoftExtended operator-(SoftExtended a, SoftExtended b);
inline SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
// FCHS and FABS: only the sign changes, NaNs included.
inline SoftExtended operator-(SoftExtended a) {
  return SoftExtended::from_bits(static_cast<uint16_t>(a.sign_exponent() ^ 0x8000), a.significand());
}
inline SoftExtended abs(SoftExtended a) {
  return SoftExtended::from_bits(static_cast<uint16_t>(a.sign_exponent() & 0x7FFF), a.significand());
}

// A NaN or an unsupported encoding is unordered: every comparison is false.
inline bool operator==(SoftExtended a, SoftExtended b);
inline bool operator<(SoftExtended a, SoftExtended b);
inline bool operator<=(SoftExtended a, SoftExtended b);
inline bool operator>(SoftExtended a, SoftExtended b);
inline bool operator>=(SoftExtended a, SoftExtended b);
bool is_nan(SoftExtended a);  // NaNs and unsupported encodings

// A store to single or double precision. overflow is set when the value lies
// beyond the destination's range: it is infinite, or it rounds to infinity.
template <class T>
struct StoredReal {
  T value;
  bool overflow;
};
inline StoredReal<float> store_to_float(SoftExtended v);
inline StoredReal<double> store_to_double(SoftExtended v);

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

// The operations above are inline for the common case, normal operands with a
// normal result, and call these for every other one (each handles every case).
namespace soft_extended_detail {

SoftExtended add_any(SoftExtended a, SoftExtended b, bool subtract);
SoftExtended multiply_any(SoftExtended a, SoftExtended b);
SoftExtended load_float_any(float v);
SoftExtended load_double_any(double v);
enum class Order { less, equal, greater, unordered };
Order compare_any(SoftExtended a, SoftExtended b);
StoredReal<float> store_float_any(SoftExtended v);
StoredReal<double> store_double_any(SoftExtended v);

using u128 = unsigned __int128;
constexpr uint64_t integer_bit = uint64_t{1} << 63;

// A normal number: biased exponent 1 to 0x7FFE and the integer bit set.
inline bool is_normal(SoftExtended v) {
  return static_cast<uint16_t>((v.sign_exponent() & 0x7FFF) - 1) < 0x7FFE && (v.significand() & integer_bit);
}
inline int32_t biased_exponent(SoftExtended v) { return v.sign_exponent() & 0x7FFF; }
inline uint16_t sign_of(SoftExtended v) { return v.sign_exponent() & 0x8000; }

// The top 64 bits of s (bit 127 set) rounded to nearest even; a carry out of
// them raises the exponent.
inline uint64_t round_to_64(u128 s, int32_t& biased) {
  uint64_t kept = static_cast<uint64_t>(s >> 64);
  const uint64_t rest = static_cast<uint64_t>(s);
  if (rest > integer_bit || (rest == integer_bit && (kept & 1))) {
    if (++kept == 0) {
      kept = integer_bit;
      ++biased;
    }
  }
  return kept;
}

// The significand m (bit 63 set) rounded to `precision` bits, nearest even,
// as the significand of the destination; a carry raises the exponent.
inline uint64_t round_to_bits(uint64_t m, int precision, int32_t& exponent) {
  const int dropped = 64 - precision;
  uint64_t kept = m >> dropped;
  const uint64_t rest = m & ((uint64_t{1} << dropped) - 1);
  const uint64_t half = uint64_t{1} << (dropped - 1);
  if (rest > half || (rest == half && (kept & 1))) {
    if (++kept >> precision) {
      kept >>= 1;
      ++exponent;
    }
  }
  return kept;
}

inline SoftExtended add_fast(SoftExtended a, SoftExtended b, bool subtract) {
  if (!is_normal(a) || !is_normal(b)) [[unlikely]]
    return add_any(a, b, subtract);
  uint16_t sa = sign_of(a), sb = static_cast<uint16_t>(sign_of(b) ^ (subtract ? 0x8000 : 0));
  int32_t ea = biased_exponent(a), eb = biased_exponent(b);
  uint64_t ma = a.significand(), mb = b.significand();
  if (ea < eb || (ea == eb && ma < mb)) {
    const uint16_t ts = sa;
    sa = sb, sb = ts;
    const int32_t te = ea;
    ea = eb, eb = te;
    const uint64_t tm = ma;
    ma = mb, mb = tm;
  }
  const int32_t d = ea - eb;
  if (d > 64) [[unlikely]]
    return add_any(a, b, subtract);
  // |a| >= |b|; both in 128 bits, exactly (b shifted by at most 64).
  const u128 big = u128{ma} << 64;
  const u128 small = (u128{mb} << 64) >> d;
  int32_t e = ea;
  u128 s;
  if (sa == sb) {
    s = big + small;
    if (s < big) {  // a carry out of bit 127: only with d < 64, so the bit shifted out is 0
      s = (s >> 1) | (u128{1} << 127);
      ++e;
    }
  } else {
    s = big - small;
    if (s == 0) return SoftExtended();  // x - x is +0 when rounding to nearest
    const uint64_t high = static_cast<uint64_t>(s >> 64);
    const int lead = high ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<uint64_t>(s));
    s <<= lead;
    e -= lead;
  }
  const uint64_t m = round_to_64(s, e);
  if (e < 1 || e > 0x7FFE) [[unlikely]]
    return add_any(a, b, subtract);
  return SoftExtended::from_bits(static_cast<uint16_t>(sa | e), m);
}

inline Order compare_fast(SoftExtended a, SoftExtended b) {
  if (!is_normal(a) || !is_normal(b)) [[unlikely]]
    return compare_any(a, b);
  if (sign_of(a) != sign_of(b)) return sign_of(a) ? Order::less : Order::greater;
  const u128 ka = (u128{static_cast<uint64_t>(biased_exponent(a))} << 64) | a.significand();
  const u128 kb = (u128{static_cast<uint64_t>(biased_exponent(b))} << 64) | b.significand();
  if (ka == kb) return Order::equal;
  return (ka < kb) != (sign_of(a) != 0) ? Order::less : Order::greater;
}

}  // namespace soft_extended_detail

inline SoftExtended::SoftExtended(int32_t v) {
  if (v == 0) return;
  const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
  const int shift = __builtin_clzll(magnitude);
  significand_ = magnitude << shift;
  sign_exponent_ = static_cast<uint16_t>((v < 0 ? 0x8000 : 0) | (63 - shift + 16383));
}

inline SoftExtended::SoftExtended(int16_t v) : SoftExtended(int32_t{v}) {}

inline SoftExtended::SoftExtended(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t biased = (bits >> 23) & 0xFF;
  if (biased - 1 >= 0xFE) [[unlikely]] {  // zero, subnormal, infinity or NaN
    *this = soft_extended_detail::load_float_any(v);
    return;
  }
  significand_ = soft_extended_detail::integer_bit | (uint64_t{bits & 0x7FFFFF} << 40);
  sign_exponent_ = static_cast<uint16_t>(((bits >> 16) & 0x8000) | (biased - 127 + 16383));
}

inline SoftExtended::SoftExtended(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  if (biased - 1 >= 0x7FE) [[unlikely]] {  // zero, subnormal, infinity or NaN
    *this = soft_extended_detail::load_double_any(v);
    return;
  }
  significand_ = soft_extended_detail::integer_bit | ((bits & 0xFFFFFFFFFFFFF) << 11);
  sign_exponent_ = static_cast<uint16_t>(((bits >> 48) & 0x8000) | (biased - 1023 + 16383));
}

inline SoftExtended operator+(SoftExtended a, SoftExtended b) { return soft_extended_detail::add_fast(a, b, false); }
inline SoftExtended operator-(SoftExtended a, SoftExtended b) { return soft_extended_detail::add_fast(a, b, true); }

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  using namespace soft_extended_detail;
  if (!is_normal(a) || !is_normal(b)) [[unlikely]]
    return multiply_any(a, b);
  // The product of two significands of [2^63, 2^64) lies in [2^126, 2^128).
  u128 p = u128{a.significand()} * b.significand();
  int32_t e = biased_exponent(a) + biased_exponent(b) - 16383;
  if (p >> 127)
    ++e;
  else
    p <<= 1;
  const uint64_t m = round_to_64(p, e);
  if (e < 1 || e > 0x7FFE) [[unlikely]]
    return multiply_any(a, b);
  return SoftExtended::from_bits(static_cast<uint16_t>((sign_of(a) ^ sign_of(b)) | e), m);
}

inline bool operator==(SoftExtended a, SoftExtended b) {
  return soft_extended_detail::compare_fast(a, b) == soft_extended_detail::Order::equal;
}
inline bool operator<(SoftExtended a, SoftExtended b) {
  return soft_extended_detail::compare_fast(a, b) == soft_extended_detail::Order::less;
}
inline bool operator<=(SoftExtended a, SoftExtended b) {
  const soft_extended_detail::Order o = soft_extended_detail::compare_fast(a, b);
  return o == soft_extended_detail::Order::less || o == soft_extended_detail::Order::equal;
}
inline bool operator>(SoftExtended a, SoftExtended b) {
  return soft_extended_detail::compare_fast(a, b) == soft_extended_detail::Order::greater;
}
inline bool operator>=(SoftExtended a, SoftExtended b) {
  const soft_extended_detail::Order o = soft_extended_detail::compare_fast(a, b);
  return o == soft_extended_detail::Order::greater || o == soft_extended_detail::Order::equal;
}

inline StoredReal<float> store_to_float(SoftExtended v) {
  using namespace soft_extended_detail;
  if (is_normal(v)) [[likely]] {
    int32_t e = biased_exponent(v) - 16383;
    const uint64_t m = round_to_bits(v.significand(), 24, e);
    if (e >= -126 && e <= 127) [[likely]] {
      const uint32_t bits = (uint32_t{sign_of(v)} << 16) | (static_cast<uint32_t>(e + 127) << 23) |
                            (static_cast<uint32_t>(m) & 0x7FFFFF);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return {f, false};
    }
  }
  return store_float_any(v);
}

inline StoredReal<double> store_to_double(SoftExtended v) {
  using namespace soft_extended_detail;
  if (is_normal(v)) [[likely]] {
    int32_t e = biased_exponent(v) - 16383;
    const uint64_t m = round_to_bits(v.significand(), 53, e);
    if (e >= -1022 && e <= 1023) [[likely]] {
      const uint64_t bits = (uint64_t{sign_of(v)} << 48) | (static_cast<uint64_t>(e + 1023) << 52) |
                            (m & 0xFFFFFFFFFFFFF);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return {d, false};
    }
  }
  return store_double_any(v);
}

inline SoftExtended::operator float() const { return store_to_float(*this).value; }
inline SoftExtended::operator double() const { return store_to_double(*this).value; }
