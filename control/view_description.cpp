#include "control/view_description.h"

#include <charconv>

#include "common/arith.h"
#include "common/view_state.h"

namespace {
struct ModeName {
  DisplayMode mode;
  const char* name;
};
const ModeName mode_names[] = {
    {mode_cga_320x200, "CGA 320x200"},           {mode_ega_320x200, "EGA 320x200"},
    {mode_ega_640x200, "EGA 640x200"},           {mode_ega_640x350, "EGA 640x350"},
    {mode_vga_640x480, "VGA 640x480"},           {mode_hercules, "Hercules 720x348"},
    {mode_hercules_coarse, "Hercules 360x174"},
};
}  // namespace

const char* program_of_build() { return arith_is_extended ? "cplane" : "cplane-sw"; }

bool fixed_point_in_use() { return view_state.arith_switch == '1'; }

std::string display_mode_name(DisplayMode mode) {
  for (const ModeName& m : mode_names)
    if (m.mode == mode) return m.name;
  return "mode " + std::to_string(mode);
}

const char* plane_name(PlaneKind plane) { return plane == plane_julia ? "Julia" : "Mandelbrot"; }

std::string real_text(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string function_key_name(uint8_t code) {
  if (code < key::f1 || code > key::f10) return "";
  return "F" + std::to_string(code - key::f1 + 1);
}
