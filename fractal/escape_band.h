// The escape-time kernel: how many times z <- z^2 + c can be applied before |z|^2
// passes the bound, turned into a band relative to the budget n. Reads only
// view_state.arith_switch ('1': 32-bit fixed point; otherwise real arithmetic in
// this build's rule) and keeps no state.
#pragma once

#include <cstdint>

#include "common/types.h"

Band escape_band(double zr, double zi, double cr, double ci, int16_t n);

// The pieces of the kernel, for the row engines and the tests.
int16_t real_escape_count(double zr, double zi, double cr, double ci, int16_t n);
int16_t fixed_escape_count(double zr, double zi, double cr, double ci, int16_t n);
Band band_of_count(int16_t count, int16_t n);

// The fixed-point conversion of a scaled value: truncated toward zero, its low
// 32 bits kept; beyond this build's limit a floating-point error ends the program.
uint32_t fixed_from_scaled(double scaled);

// Arithmetic shift right of a 32-bit two's-complement pattern (C++20 defines
// both the conversion and the shift of a negative value, so this is one `sar`).
constexpr uint32_t asr32(uint32_t a, int k) { return static_cast<uint32_t>(static_cast<int32_t>(a) >> k); }
