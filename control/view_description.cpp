#include "control/view_description.h"

#include <charconv>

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

std::string real_text(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string function_key_name(uint8_t code) {
  if (code < key::f1 || code > key::f10) return "";
  std::string name(1, 'F');
  name += std::to_string(code - key::f1 + 1);
  return name;
}
