// The colour of a lit Hercules dot: white by default, or the phosphor that
// CPLANE_HERCULES_COLOUR names (white, green, amber).
#pragma once

#include <optional>
#include <string_view>

#include "pc/rgb.h"

inline constexpr Rgb default_phosphor{0xFF, 0xFF, 0xFF};

// The phosphor of that name, or nothing when the name is not one of them.
std::optional<Rgb> phosphor_named(std::string_view name);

// The phosphor the environment chooses; an unknown name is reported on standard
// error and the default kept.
Rgb phosphor_from_environment();
