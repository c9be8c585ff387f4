// The colour of a lit Hercules dot as the presentations show it: white by
// default, or the phosphor CPLANE_HERCULES_COLOUR names (white, green, amber).
// A screen print does not take it: its lit dot is index 1, FFFFFF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/rgb.h"

inline constexpr Rgb white_phosphor{0xFF, 0xFF, 0xFF};

// The phosphor of that name, or nothing when the name is not one of them.
std::optional<Rgb> phosphor_named(std::string_view name);

// The phosphor `setting` chooses: white when it is null or empty; for a name
// that is none of them, white, with `warning` set to the line that says so
// ("CPLANE_HERCULES_COLOUR=X: expected white, green or amber; using white").
Rgb phosphor_of_setting(const char* setting, std::string& warning);
