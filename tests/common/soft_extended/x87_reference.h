// The coprocessor itself as the reference for SoftExtended: long double on
// x86-64 is the x87 format, and its operations run on the x87 with the default
// control word (extended precision, round to nearest, exceptions masked).
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/soft_extended.h"

static_assert(LDBL_MANT_DIG == 64, "the reference needs the x87 extended format");

inline long double to_native(SoftExtended v) {
  long double r = 0;
  const uint64_t m = v.significand();
  const uint16_t se = v.sign_exponent();
  std::memcpy(&r, &m, 8);
  std::memcpy(reinterpret_cast<char*>(&r) + 8, &se, 2);
  return r;
}

inline SoftExtended from_native(long double v) {
  uint64_t m;
  uint16_t se;
  std::memcpy(&m, &v, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
  return SoftExtended::from_bits(se, m);
}

inline bool same_bits(SoftExtended a, SoftExtended b) {
  return a.sign_exponent() == b.sign_exponent() && a.significand() == b.significand();
}

inline std::string hex(SoftExtended v) {
  char s[40];
  std::snprintf(s, sizeof s, "%04x:%016llx", v.sign_exponent(), static_cast<unsigned long long>(v.significand()));
  return s;
}

template <class T>
uint64_t bits_of(T v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

// The x87's answer to a store, with its exception flags.
template <class T>
struct X87Store {
  T value;
  bool flag;  // overflow for real stores, invalid for integer stores
};

// FST to memory, with the flags of that store alone: the status word is
// cleared before and read right after, in one asm statement.
constexpr uint16_t x87_invalid_flag = 0x01;
constexpr uint16_t x87_overflow_flag = 0x08;

template <class T>
X87Store<T> x87_store_real(long double v) {
  T r;
  uint16_t status;
  if constexpr (sizeof(T) == 4) asm volatile("fnclex\n\tfsts %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
  if constexpr (sizeof(T) == 8) asm volatile("fnclex\n\tfstl %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
  return {r, (status & x87_overflow_flag) != 0};
}

// FIST in round-to-nearest, or FISTTP (truncating), for 16, 32 and 64 bits.
template <class T>
X87Store<T> x87_store_integer(long double v, IntegerRounding rounding) {
  T r;
  uint16_t status;
  if (rounding == IntegerRounding::nearest_even) {
    if constexpr (sizeof(T) == 2) asm volatile("fnclex\n\tfists %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
    if constexpr (sizeof(T) == 4) asm volatile("fnclex\n\tfistl %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
    if constexpr (sizeof(T) == 8)  // FIST has no 64-bit form: store a copy with FISTP
      asm volatile("fnclex\n\tfld %%st(0)\n\tfistpll %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
  } else {
    if constexpr (sizeof(T) == 2)
      asm volatile("fnclex\n\tfld %%st(0)\n\tfisttps %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
    if constexpr (sizeof(T) == 4)
      asm volatile("fnclex\n\tfld %%st(0)\n\tfisttpl %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
    if constexpr (sizeof(T) == 8)
      asm volatile("fnclex\n\tfld %%st(0)\n\tfisttpll %0\n\tfnstsw %1" : "=m"(r), "=a"(status) : "t"(v));
  }
  return {r, (status & x87_invalid_flag) != 0};
}

// The comparison of every operation and conversion of one operand pair (or one
// operand) against the coprocessor; each records a gtest failure with the
// operands' patterns and returns whether all matched.
bool matches_x87_binary(SoftExtended a, SoftExtended b);
bool matches_x87_stores(SoftExtended v);
bool matches_x87_loads(float f);
bool matches_x87_loads(double d);
