/*
 * Software 80-bit arithmetic that accepts normal and special operands alike. Operations,
 * comparisons and stores first unpack a value into kind, sign, unbiased exponent and a
 * left-aligned significand. Arithmetic then settles unsupported encodings, NaNs, infinities and
 * zeros, in that order, before it touches finite numbers. Finite results are formed in 128 bits
 * with lost bits folded into the lowest one, so that round_to, shared by arithmetic and
 * floating-point stores, can round once from a value that still shows whether it was exact. The
 * inline operators of the header fall back to the _any functions here, while division and integer
 * stores come here directly.
 */
#include "common/soft_extended.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

using u128 = unsigned __int128;

constexpr uint64_t integer_bit = uint64_t{1} << 63;
constexpr uint64_t quiet_bit = uint64_t{1} << 62;
constexpr uint16_t sign_bit = 0x8000;
constexpr uint16_t exponent_mask = 0x7FFF;
constexpr int32_t exponent_bias = 16383;

// An operand taken apart. A finite value is significand × 2^(exponent − 63)
// with bit 63 of the significand set.
enum class Kind { zero, finite, infinity, nan, unsupported };
struct Unpacked {
  Kind kind;
  bool negative;
  int32_t exponent;
  uint64_t significand;
};

// Makes subnormal and normal inputs look the same to the callers, which can then rely on bit 63
// being set for Kind::finite. The exponent field is tested at both extremes first because the
// integer bit means something different there.
Unpacked unpack(SoftExtended v) {
  const bool negative = (v.sign_exponent() & sign_bit) != 0;
  const int32_t biased = v.sign_exponent() & exponent_mask;
  const uint64_t m = v.significand();
  if (biased == exponent_mask) {
    if (!(m & integer_bit)) return {Kind::unsupported, negative, 0, m};
    // The shift drops the integer bit, so what remains is the fraction: zero for an infinity,
    // nonzero for a NaN.
    return {(m << 1) == 0 ? Kind::infinity : Kind::nan, negative, 0, m};
  }
  if (biased == 0) {
    // Denormals, and pseudo-denormals (integer bit set), both scaled by 2^(1 − bias).
    if (m == 0) return {Kind::zero, negative, 0, 0};
    // Moves the leading one to bit 63 and lowers the exponent to match. For m = 1 the shift is 63
    // and the exponent 1 − 16383 − 63 = −16445. A pseudo-denormal has shift 0 and comes out with
    // exponent −16382, the same as biased exponent 1.
    const int shift = std::countl_zero(m);
    return {Kind::finite, negative, 1 - exponent_bias - shift, m << shift};
  }
  if (!(m & integer_bit)) return {Kind::unsupported, negative, 0, m};
  return {Kind::finite, negative, biased - exponent_bias, m};
}

// Does no masking or normalizing: biased must already lie in 0 to 0x7FFF, or it would spill into
// the sign bit.
SoftExtended pack(bool negative, int32_t biased, uint64_t significand) {
  return SoftExtended::from_bits(static_cast<uint16_t>((negative ? sign_bit : 0) | biased), significand);
}

const SoftExtended default_nan = pack(true, exponent_mask, integer_bit | quiet_bit);
SoftExtended infinity(bool negative) { return pack(negative, exponent_mask, integer_bit); }
SoftExtended zero(bool negative) { return pack(negative, 0, 0); }

// The precision and the exponents of the normal numbers of a binary format.
struct Format {
  int precision;
  int32_t min_exponent;
  int32_t max_exponent;
};
constexpr Format extended_format{64, 1 - exponent_bias, exponent_bias};
constexpr Format double_format{53, -1022, 1023};
constexpr Format float_format{24, -126, 127};

// A rounded finite value: significand × 2^(exponent − precision + 1), normal when
// bit precision − 1 of the significand is set; otherwise subnormal (or zero) with
// the exponent at its minimum.
struct Rounded {
  bool infinite;
  int32_t exponent;
  uint64_t significand;
};

// Rounds sig × 2^(exponent − 127), bit 127 of sig set and every bit below the
// ones kept folded into bit 0, to nearest even in the format: once, also where
// the result is subnormal.
Rounded round_to(Format f, int32_t exponent, u128 sig) {
  // The number of low bits to drop: 64 for extended, 75 for double, 104 for float. It is at least
  // 1, so the half-unit shift below is valid.
  int64_t shift = 128 - f.precision;
  // Below the normal range the exponent stays at its minimum and more bits are dropped instead. A
  // float result with exponent −127 drops 105 bits, leaving 23. Doing this before rounding is what
  // avoids rounding twice.
  if (exponent < f.min_exponent) {
    shift += int64_t{f.min_exponent} - exponent;
    exponent = f.min_exponent;
  }
  u128 kept = 0;  // one bit wider than the widest format, for the carry
  if (shift < 128) {
    kept = sig >> shift;
    const u128 rest = sig & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    // Ties go to the even neighbour. The folded bit 0 matters here: a value just above half has
    // rest > half and is not mistaken for a tie.
    if (rest > half || (rest == half && (kept & 1))) ++kept;
  } else if (shift == 128 && sig > (u128{1} << 127)) {
    kept = 1;  // above half the smallest subnormal; exactly half rounds to even 0
  }
  // Rounding carried out of the top, so kept is exactly 2^precision and halving loses nothing. A
  // subnormal that carries into bit precision − 1 needs no such step: it has become the smallest
  // normal number at the same exponent.
  if (kept >> f.precision) {
    kept >>= 1;
    ++exponent;
  }
  // When infinite is set the other two fields are no usable result, so callers test it first.
  return {exponent > f.max_exponent, exponent, static_cast<uint64_t>(kept)};
}

SoftExtended round_to_extended(bool negative, int32_t exponent, u128 sig) {
  const Rounded r = round_to(extended_format, exponent, sig);
  if (r.infinite) return infinity(negative);
  // A clear integer bit marks a subnormal or zero, stored with exponent field 0. If rounding
  // filled that bit at exponent −16382, the field becomes 1.
  const int32_t biased = (r.significand & integer_bit) ? r.exponent + exponent_bias : 0;
  return pack(negative, biased, r.significand);
}

// Shifts right, folding the bits shifted out into bit 0.
u128 shift_right_sticky(u128 v, int32_t shift) {
  if (shift <= 0) return v;
  // Shifting a 128-bit value by its full width is undefined, so this case is answered directly: 1
  // if there was anything to lose, otherwise 0.
  if (shift >= 128) return v != 0;
  return (v >> shift) | ((v & ((u128{1} << shift) - 1)) != 0);
}

// Normalizes a nonzero sig × 2^(exponent − 127) so that bit 127 is set.
SoftExtended normalize_and_round(bool negative, int32_t exponent, u128 sig) {
  const uint64_t high = static_cast<uint64_t>(sig >> 64);
  // A zero sig would give a shift of 128, which is why callers handle exact zero themselves.
  const int lead = high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<uint64_t>(sig));
  return round_to_extended(negative, exponent - lead, sig << lead);
}

// The coprocessor's choice between NaN operands: a quiet NaN over a signalling
// one, otherwise the larger significand (the positive one when they are equal),
// returned quiet.
SoftExtended propagate_nan(SoftExtended a, SoftExtended b) {
  // Callers have already ruled out unsupported encodings and know that at least one operand is a
  // NaN, so when a is not one, b must be.
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  SoftExtended pick = a;
  if (ua.kind != Kind::nan) {
    pick = b;
  } else if (ub.kind == Kind::nan) {
    const bool a_quiet = (ua.significand & quiet_bit) != 0;
    const bool b_quiet = (ub.significand & quiet_bit) != 0;
    if (a_quiet != b_quiet) {
      pick = a_quiet ? a : b;
    } else if (ub.significand > ua.significand || (ub.significand == ua.significand && !ub.negative)) {
      pick = b;
    }
  }
  // Sign and payload of the chosen operand survive; setting the quiet bit is the one change.
  return SoftExtended::from_bits(pick.sign_exponent(), pick.significand() | quiet_bit);
}

bool either_unsupported(const Unpacked& a, const Unpacked& b) {
  return a.kind == Kind::unsupported || b.kind == Kind::unsupported;
}
bool either_nan(const Unpacked& a, const Unpacked& b) { return a.kind == Kind::nan || b.kind == Kind::nan; }

SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
  Unpacked ua = unpack(a);
  Unpacked ub = unpack(b);
  if (either_unsupported(ua, ub)) return default_nan;
  if (either_nan(ua, ub)) return propagate_nan(a, b);
  // Subtraction is addition with b's sign flipped. This follows the NaN check, so a propagated NaN
  // keeps its own sign.
  ub.negative = ub.negative != subtract;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::infinity && ub.kind == Kind::infinity && ua.negative != ub.negative) return default_nan;
    return infinity(ua.kind == Kind::infinity ? ua.negative : ub.negative);
  }
  // Two zeros give −0 when both are negative after the flip, and +0 otherwise.
  if (ua.kind == Kind::zero && ub.kind == Kind::zero) return zero(ua.negative && ub.negative);
  // The nonzero operand is exact already, but passing it through the rounding rebuilds a canonical
  // encoding: a pseudo-denormal comes back with exponent field 1.
  if (ub.kind == Kind::zero) return round_to_extended(ua.negative, ua.exponent, u128{ua.significand} << 64);
  if (ua.kind == Kind::zero) return round_to_extended(ub.negative, ub.exponent, u128{ub.significand} << 64);

  // Two bits of headroom above the larger significand for the carry.
  if (ua.exponent < ub.exponent || (ua.exponent == ub.exponent && ua.significand < ub.significand)) {
    const Unpacked t = ua;
    ua = ub;
    ub = t;
  }
  // Bit 63 moves to bit 125, two below the position the normalizer expects, hence exponent + 2 in
  // the calls below. For 1 + 1 the sum is 2^126, one leading zero is removed, and the exponent is
  // 0 + 2 − 1 = 1.
  const u128 big = u128{ua.significand} << 62;
  // Bits are lost here only if the exponents differ by more than 62. Subtraction then cancels at
  // most one leading bit, so the sticky bit stays well below the rounding point.
  const u128 small = shift_right_sticky(u128{ub.significand} << 62, ua.exponent - ub.exponent);
  if (ua.negative == ub.negative) return normalize_and_round(ua.negative, ua.exponent + 2, big + small);
  const u128 difference = big - small;
  // Exact cancellation gives +0 whichever operand was negative, and keeps zero away from the
  // normalizer.
  if (difference == 0) return zero(false);
  return normalize_and_round(ua.negative, ua.exponent + 2, difference);
}

}  // namespace

namespace {
// Loads an IEEE binary format with the given field widths.
SoftExtended load_binary(uint64_t bits, int fraction_bits, int exponent_bits) {
  const bool negative = (bits >> (fraction_bits + exponent_bits)) & 1;
  const int32_t max_biased = (int32_t{1} << exponent_bits) - 1;
  // Half of the all-ones exponent, rounded down: 127 for 8 exponent bits, 1023 for 11.
  const int32_t bias = max_biased >> 1;
  const int32_t biased = static_cast<int32_t>(bits >> fraction_bits) & max_biased;
  const uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
  // Places the fraction directly below the explicit integer bit, which the narrower formats leave
  // implicit.
  const uint64_t aligned = fraction << (63 - fraction_bits);
  if (biased == max_biased) return pack(negative, exponent_mask, integer_bit | aligned | (fraction ? quiet_bit : 0));
  if (biased == 0) {
    if (fraction == 0) return zero(negative);
    // These subnormals are normal in the wider format. The smallest double has aligned = 2^11,
    // shift 52 and a stored exponent of 1 − 1023 − 52 + 16383 = 15309, which is 2^−1074.
    const int shift = std::countl_zero(aligned);
    return pack(negative, 1 - bias - shift + exponent_bias, aligned << shift);
  }
  return pack(negative, biased - bias + exponent_bias, integer_bit | aligned);
}
}  // namespace

SoftExtended soft_extended_detail::load_float_any(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return load_binary(bits, 23, 8);
}

SoftExtended soft_extended_detail::load_double_any(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return load_binary(bits, 52, 11);
}

SoftExtended soft_extended_detail::add_any(SoftExtended a, SoftExtended b, bool subtract) { return add(a, b, subtract); }

// Each significand carries a scale of 2^−63, so the product carries 2^−126; adding 1 to the
// exponent restates it for the 2^−127 scale of the normalizer. For 1 × 1 the product is 2^126 and
// the one-bit shift brings the exponent back to 0.
SoftExtended soft_extended_detail::multiply_any(SoftExtended a, SoftExtended b) {
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (either_unsupported(ua, ub)) return default_nan;
  if (either_nan(ua, ub)) return propagate_nan(a, b);
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::infinity || ub.kind == Kind::infinity) {
    if (ua.kind == Kind::zero || ub.kind == Kind::zero) return default_nan;
    return infinity(negative);
  }
  if (ua.kind == Kind::zero || ub.kind == Kind::zero) return zero(negative);
  // The product of two significands of [2^63, 2^64) lies in [2^126, 2^128).
  return normalize_and_round(negative, ua.exponent + ub.exponent + 1, u128{ua.significand} * ub.significand);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (either_unsupported(ua, ub)) return default_nan;
  if (either_nan(ua, ub)) return propagate_nan(a, b);
  const bool negative = ua.negative != ub.negative;
  // The order of these four tests settles the mixed cases: infinity / 0 is an infinity, 0 /
  // infinity a zero, and 0 / 0 the default NaN.
  if (ua.kind == Kind::infinity) return ub.kind == Kind::infinity ? default_nan : infinity(negative);
  if (ub.kind == Kind::infinity) return zero(negative);
  if (ua.kind == Kind::zero) return ub.kind == Kind::zero ? default_nan : zero(negative);
  if (ub.kind == Kind::zero) return infinity(negative);
  // 128 quotient bits, the first set, and the remainder folded into the last.
  int32_t exponent = ua.exponent - ub.exponent;
  u128 numerator = u128{ua.significand} << 64;
  // Scales the numerator so that the first quotient word lies in [2^63, 2^64) and no normalizing
  // is needed later. For 1 / 3 the dividend's significand is the smaller, so the exponent goes
  // from −1 to −2 and the quotient begins 0xAAAA.
  if (ua.significand < ub.significand) {
    --exponent;
  } else {
    numerator >>= 1;
  }
  // Long division in two 64-bit digits. The first remainder is below the divisor, so it still fits
  // when shifted up by 64, and the second digit stays below 2^64.
  const u128 high = numerator / ub.significand;
  const u128 low_numerator = (numerator % ub.significand) << 64;
  const u128 low = low_numerator / ub.significand;
  const bool sticky = low_numerator % ub.significand != 0;
  return round_to_extended(negative, exponent, (high << 64) | low | sticky);
}

namespace {
using soft_extended_detail::Order;

Order compare(SoftExtended a, SoftExtended b) {
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);
  if (either_unsupported(ua, ub) || either_nan(ua, ub)) return Order::unordered;
  if (ua.kind == Kind::zero && ub.kind == Kind::zero) return Order::equal;
  // Magnitudes ordered by kind (zero, finite, infinity), then exponent, then significand.
  auto magnitude_less = [](const Unpacked& x, const Unpacked& y) {
    // Relies on the declaration order of Kind; reordering its first three enumerators would break
    // comparisons.
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.exponent != y.exponent) return x.exponent < y.exponent;
    return x.significand < y.significand;
  };
  // Zeros count as non-negative, so −0 against −5 is already decided by sign as greater.
  const bool a_negative = ua.negative && ua.kind != Kind::zero;
  const bool b_negative = ub.negative && ub.kind != Kind::zero;
  if (a_negative != b_negative) return a_negative ? Order::less : Order::greater;
  // Between two negative values the larger magnitude is the smaller number, so the answers swap.
  if (magnitude_less(ua, ub)) return a_negative ? Order::greater : Order::less;
  if (magnitude_less(ub, ua)) return a_negative ? Order::less : Order::greater;
  return Order::equal;
}
}  // namespace

Order soft_extended_detail::compare_any(SoftExtended a, SoftExtended b) { return compare(a, b); }
bool is_nan(SoftExtended a) {
  const Kind k = unpack(a).kind;
  // Unsupported encodings count because arithmetic turns them into the default NaN and compare
  // calls them unordered.
  return k == Kind::nan || k == Kind::unsupported;
}

namespace {
// Stores into an IEEE binary format of the given shape, as raw bits.
StoredReal<uint64_t> store_binary(SoftExtended v, Format f, int exponent_bits) {
  const int fraction_bits = f.precision - 1;
  const Unpacked u = unpack(v);
  const uint64_t sign = uint64_t{u.negative} << (fraction_bits + exponent_bits);
  const uint64_t all_ones_exponent = ((uint64_t{1} << exponent_bits) - 1) << fraction_bits;
  const uint64_t quiet = uint64_t{1} << (fraction_bits - 1);
  switch (u.kind) {
    case Kind::unsupported:
      // The sign is forced on, whatever v's sign: for float this gives 0xFFC00000.
      return {(uint64_t{1} << (fraction_bits + exponent_bits)) | all_ones_exponent | quiet, false};
    case Kind::nan:
      // Drops the integer bit and keeps the top of the payload. The quiet bit also keeps the
      // fraction nonzero when the surviving payload bits are all 0, since the result would
      // otherwise read as an infinity.
      return {sign | all_ones_exponent | quiet | ((u.significand << 1) >> (64 - fraction_bits)), false};
    case Kind::infinity:
      return {sign | all_ones_exponent, true};
    case Kind::zero:
      return {sign, false};
    case Kind::finite:
      break;
  }
  const Rounded r = round_to(f, u.exponent, u128{u.significand} << 64);
  if (r.infinite) return {sign | all_ones_exponent, true};
  const uint64_t leading = uint64_t{1} << fraction_bits;
  // The constant added is the format's bias, 127 or 1023. For 1.0 as a float, r.exponent is 0 and
  // the field 127, giving 0x3F800000.
  const uint64_t biased = (r.significand & leading) ? static_cast<uint64_t>(r.exponent + (1 << (exponent_bits - 1)) - 1) : 0;
  return {sign | (biased << fraction_bits) | (r.significand & (leading - 1)), false};
}
}  // namespace

StoredReal<float> soft_extended_detail::store_float_any(SoftExtended v) {
  const StoredReal<uint64_t> s = store_binary(v, float_format, 8);
  const uint32_t bits = static_cast<uint32_t>(s.value);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return {f, s.overflow};
}

StoredReal<double> soft_extended_detail::store_double_any(SoftExtended v) {
  const StoredReal<uint64_t> s = store_binary(v, double_format, 11);
  double d;
  std::memcpy(&d, &s.value, sizeof d);
  return {d, s.overflow};
}


namespace {
// The magnitude of v rounded to an integer, or nothing when it is 2^64 or more
// (or no number at all).
struct Magnitude {
  bool valid;
  bool negative;
  uint64_t value;
};

Magnitude integer_magnitude(SoftExtended v, IntegerRounding rounding) {
  const Unpacked u = unpack(v);
  if (u.kind == Kind::zero) return {true, u.negative, 0};
  if (u.kind != Kind::finite || u.exponent > 63) return {false, u.negative, 0};
  // The significand is the integer itself here. Returning now also keeps shift at 1 or more, which
  // shift − 1 below needs.
  if (u.exponent == 63) return {true, u.negative, u.significand};
  // value = significand × 2^-shift, shift from 1 up
  const int64_t shift = 63 - int64_t{u.exponent};
  // These defaults serve values below 1, where no whole bits exist and a shift of 64 or more would
  // be undefined.
  uint64_t whole = 0;
  uint64_t rest = u.significand;
  if (shift < 64) {
    whole = u.significand >> shift;
    rest = u.significand & ((uint64_t{1} << shift) - 1);
  }
  // 2.5 has shift 62, whole 2 and rest exactly half, so it stays 2, while 3.5 becomes 4. At shift
  // 64 the value is in [0.5, 1): 0.5 gives 0 and 0.75 gives 1. Beyond that it is under one half
  // and stays 0.
  if (rounding == IntegerRounding::nearest_even && shift <= 64) {
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
  }
  return {true, u.negative, whole};
}

template <class T>
StoredInteger<T> store_integer(SoftExtended v, IntegerRounding rounding) {
  const Magnitude m = integer_magnitude(v, rounding);
  // The negative side reaches one further: 32768 against 32767 for int16_t. The test follows
  // rounding, so 32767.4 fits, but 32767.5 rounds to 32768 and is invalid.
  const uint64_t limit = uint64_t{std::numeric_limits<T>::max()} + (m.negative ? 1 : 0);
  if (!m.valid || m.value > limit) return {std::numeric_limits<T>::min(), true};
  using U = std::make_unsigned_t<T>;
  // Negating in unsigned arithmetic avoids signed overflow at the lowest value. For −5 the low 16
  // bits are 0xFFFB, and a magnitude of 32768 gives 0x8000.
  const U bits = static_cast<U>(m.negative ? 0 - m.value : m.value);
  return {static_cast<T>(bits), false};
}
}  // namespace

StoredInteger<int16_t> store_to_int16(SoftExtended v, IntegerRounding rounding) {
  return store_integer<int16_t>(v, rounding);
}
StoredInteger<int32_t> store_to_int32(SoftExtended v, IntegerRounding rounding) {
  return store_integer<int32_t>(v, rounding);
}
StoredInteger<int64_t> store_to_int64(SoftExtended v, IntegerRounding rounding) {
  return store_integer<int64_t>(v, rounding);
}
