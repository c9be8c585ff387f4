/*
 * Turns the settings in view_state, and single reals, into short texts for the user. Most
 * functions are plain lookups; the work lies in shortest_real_text, which real_text calls in an
 * Emscripten build, while other builds use std::to_chars. It finds the fewest digits that read
 * back as the same float, lays them out in fixed form and returns that or the scientific form.
 */
#include "control/view_description.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/arith.h"
#include "common/view_state.h"

namespace {
struct AdapterName {
  DisplayMode mode;
  const char* adapter;
};
const AdapterName adapter_names[] = {
    {mode_cga_320x200, "CGA"}, {mode_ega_320x200, "EGA"},      {mode_ega_640x200, "EGA"},
    {mode_ega_640x350, "EGA"}, {mode_vga_640x480, "VGA"},      {mode_hercules, "Hercules"},
    {mode_hercules_coarse, "Hercules"},
};
}  // namespace

const char* program_of_build() { return arith_is_extended ? "cplane" : "cplane-sw"; }

bool fixed_point_in_use() { return view_state.arith_switch == '1'; }

std::string display_mode_name() {
  const ViewState& v = view_state;
  const std::string size = std::to_string(v.width) + "x" + std::to_string(v.height);
  for (const AdapterName& a : adapter_names)
    if (a.mode == v.display_mode) return a.adapter + (" " + size);
  return "mode " + std::to_string(v.display_mode) + " " + size;
}

const char* plane_name(PlaneKind plane) { return plane == plane_julia ? "Julia" : "Mandelbrot"; }

std::string shortest_real_text(float value) {
  // NaN and the infinities leave first, because the steps below need a text with digits and an
  // exponent.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char scientific[32];
  // Precision p prints p + 1 significant digits. Nine digits are enough to identify any float, so
  // a match comes by precision 8 at the latest.
  for (int precision = 0; precision <= 9; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision, static_cast<double>(value));
    if (std::strtof(scientific, nullptr) == value) break;
  }
  const std::string text = scientific;
  const bool negative = text[0] == '-';
  const size_t e = text.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string fixed = negative ? "-" : "";
  // For -0.8 the text is -8e-01: digits 8 and exponent -1 need no padding zeros and give -0.8. For
  // 12.5, digits 125 and exponent 1 put the point after two digits.
  if (exponent < 0) {
    fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (const size_t whole = static_cast<size_t>(exponent) + 1; digits.size() <= whole) {
    // A whole number: its exact digits are no longer than the padded ones.
    char exact[48];
    std::snprintf(exact, sizeof exact, "%.0f", static_cast<double>(value));
    fixed = exact;
  } else {
    fixed += digits.substr(0, whole) + "." + digits.substr(whole);
  }
  // 100 is kept over 1e+02, while 1e+10 replaces its eleven-digit fixed form.
  return fixed.size() <= text.size() ? fixed : text;
}

std::string real_text(float value) {
#if defined(__EMSCRIPTEN__)
  return shortest_real_text(value);  // this C++ library has no to_chars for float
#else
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
#endif
}

std::string function_key_name(uint8_t code) {
  if (code < key::f1 || code > key::f10) return "";
  std::string name(1, 'F');
  name += std::to_string(code - key::f1 + 1);
  return name;
}
