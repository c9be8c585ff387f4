/*
 * Looks a phosphor's colour up by name in a fixed table, and turns a user's setting into a colour,
 * with white as the fallback.
 */
#include "pc/phosphor.h"

#include "pc/user_message.h"

namespace {

struct Phosphor {
  std::string_view name;
  Rgb colour;
};

constexpr Phosphor phosphors[] = {
    {"white", white_phosphor},      // the usual paper-white monitor
    {"green", {0x00, 0xFF, 0x00}},  // P1 phosphor
    {"amber", {0xFF, 0xB0, 0x00}},  // P3 phosphor
};

constexpr const char* setting_name = "CPLANE_HERCULES_COLOUR";

}  // namespace

std::optional<Rgb> phosphor_named(std::string_view name) {
  // The match is exact, case included: "Green" finds nothing, so phosphor_of_setting would warn
  // and use white.
  for (const Phosphor& p : phosphors)
    if (p.name == name) return p.colour;
  return std::nullopt;
}

Rgb phosphor_of_setting(const char* setting, std::string& warning) {
  warning.clear();
  if (setting == nullptr || *setting == '\0') return white_phosphor;
  if (auto colour = phosphor_named(setting)) return *colour;
  warning = std::string(setting_name) + "=" + shown_in_message(setting) + ": expected white, green or amber; using white";
  return white_phosphor;
}
