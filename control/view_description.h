// Words and numbers that describe the view in view_state to a user: the
// program, the display mode, the plane and the reals, as the readout and the
// text of a screen print show them.
#pragma once

#include <cstdint>
#include <string>

#include "common/types.h"

// "cplane" or "cplane-sw": the program this build is.
const char* program_of_build();
// Whether the fixed-point path is in use (the first argument began with 1).
bool fixed_point_in_use();
// The adapter and the view's size: "VGA 640x480", "Hercules 360x174", ...
std::string display_mode_name();
// "Mandelbrot" or "Julia".
const char* plane_name(PlaneKind plane);
// A single-precision value as the shortest decimal that a correctly rounded
// conversion turns back into the same value ("-0.8", "3.4028235e+38").
std::string real_text(float value);
// The same text made with printf and strtof, for C++ libraries without
// to_chars for float (the browser build's): the fewest significant digits that
// read back as the value, in fixed or scientific notation, whichever is
// shorter (fixed on a tie); "inf", "-inf", "nan", "-nan" for the others.
std::string shortest_real_text(float value);
// "F1" .. "F10" for the function key codes 59 .. 68; "" for other codes.
std::string function_key_name(uint8_t code);
