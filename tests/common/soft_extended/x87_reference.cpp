/*
 * Runs SoftExtended operations next to the same long double operations and compares the results
 * bit for bit. The binary and store checks convert their operands once with to_native and pass
 * soft and native results in pairs to the expect_ helpers, which turn the native side back with
 * from_native or issue the x87 store themselves. A mismatch is reported through ADD_FAILURE, which
 * does not end the test, and also as a false return, so a caller can count mismatches and decide
 * when to stop.
 */
#include "x87_reference.h"

#include <cmath>

namespace {

// Compares patterns, not values: +0 and -0 differ here, and a NaN matches only with the same sign
// and payload, where == would call the zeros equal and the NaNs unequal.
bool expect_same(SoftExtended soft, long double x87, const char* what, SoftExtended a, SoftExtended b) {
  const SoftExtended want = from_native(x87);
  if (same_bits(soft, want)) return true;
  ADD_FAILURE() << hex(a) << " " << what << " " << hex(b) << ": soft " << hex(soft) << ", x87 " << hex(want);
  return false;
}

bool expect_same_order(bool soft, bool x87, const char* what, SoftExtended a, SoftExtended b) {
  if (soft == x87) return true;
  ADD_FAILURE() << hex(a) << " " << what << " " << hex(b) << ": soft " << soft << ", x87 " << x87;
  return false;
}

// The program's own overflow rule for a store (common/arith.cpp).
bool arith_rule_overflows(long double v, long double bound) { return !(std::fabs(v) < bound) && !std::isnan(v); }

template <class T>
bool expect_same_real_store(StoredReal<T> soft, long double v, long double bound, const char* what) {
  const X87Store<T> x87 = x87_store_real<T>(v);
  // Storing an infinity is exact, so the x87 raises no overflow flag for it. The bound rule does
  // count it, since an infinity is not below the bound, so it is added here to make the two
  // comparable.
  const bool x87_overflow = x87.flag || std::isinf(v);
  if (bits_of(soft.value) == bits_of(x87.value) && soft.overflow == x87_overflow &&
      soft.overflow == arith_rule_overflows(v, bound))
    return true;
  ADD_FAILURE() << hex(from_native(v)) << " to " << what << ": soft " << std::hex << bits_of(soft.value)
                << " overflow " << soft.overflow << ", x87 " << bits_of(x87.value) << " overflow " << x87_overflow;
  return false;
}

template <class T>
bool expect_same_integer_store(StoredInteger<T> soft, long double v, IntegerRounding rounding) {
  const X87Store<T> x87 = x87_store_integer<T>(v, rounding);
  // The value counts even when invalid is set: for a NaN or an out-of-range input the soft store
  // must also give the integer the x87 writes in that case.
  if (soft.value == x87.value && soft.invalid == x87.flag) return true;
  ADD_FAILURE() << hex(from_native(v)) << " to int" << sizeof(T) * 8
                << (rounding == IntegerRounding::nearest_even ? " nearest" : " truncated") << ": soft " << soft.value
                << " invalid " << soft.invalid << ", x87 " << x87.value << " invalid " << x87.flag;
  return false;
}

}  // namespace

bool matches_x87_binary(SoftExtended a, SoftExtended b) {
  const long double x = to_native(a);
  const long double y = to_native(b);
  bool ok = expect_same(a + b, x + y, "+", a, b);
  // The &= keeps evaluating after a mismatch, so one call reports every operation that differs for
  // this pair; && would hide the later ones.
  ok &= expect_same(a - b, x - y, "-", a, b);
  ok &= expect_same(a * b, x * y, "*", a, b);
  ok &= expect_same(a / b, x / y, "/", a, b);
  // With a NaN operand all five comparisons are false, so each is checked by itself: a > b is not
  // the negation of a <= b.
  ok &= expect_same_order(a == b, x == y, "==", a, b);
  ok &= expect_same_order(a < b, x < y, "<", a, b);
  ok &= expect_same_order(a <= b, x <= y, "<=", a, b);
  ok &= expect_same_order(a > b, x > y, ">", a, b);
  ok &= expect_same_order(a >= b, x >= y, ">=", a, b);
  return ok;
}

bool matches_x87_stores(SoftExtended v) {
  const long double x = to_native(v);
  // Each bound lies halfway between the largest finite value of the type and the next power of
  // two. For float that is between 0x1.fffffep127 and 2^128; the tie rounds to even, up to 2^128,
  // so a value equal to the bound already overflows.
  bool ok = expect_same_real_store(store_to_float(v), x, 0x1.ffffffp127L, "float");
  ok &= expect_same_real_store(store_to_double(v), x, 0x1.fffffffffffff8p1023L, "double");
  for (IntegerRounding r : {IntegerRounding::nearest_even, IntegerRounding::toward_zero}) {
    ok &= expect_same_integer_store(store_to_int16(v, r), x, r);
    ok &= expect_same_integer_store(store_to_int32(v, r), x, r);
    ok &= expect_same_integer_store(store_to_int64(v, r), x, r);
  }
  ok &= expect_same(-v, -x, "negated", v, v);
  ok &= expect_same(abs(v), std::fabs(x), "abs", v, v);
  ok &= expect_same_order(is_nan(v), std::isnan(x), "is_nan", v, v);
  return ok;
}

namespace {
// The cast to long double is the reference load. It is exact for finite values, denormals
// included, because the x87 exponent range is wider; the failure message shows the pattern of the
// source value.
template <class T>
bool expect_same_load(T v) {
  const SoftExtended soft(v);
  const SoftExtended want = from_native(static_cast<long double>(v));
  if (same_bits(soft, want)) return true;
  ADD_FAILURE() << "load of " << std::hex << bits_of(v) << ": soft " << hex(soft) << ", x87 " << hex(want);
  return false;
}
}  // namespace

bool matches_x87_loads(float f) { return expect_same_load(f); }
bool matches_x87_loads(double d) { return expect_same_load(d); }
