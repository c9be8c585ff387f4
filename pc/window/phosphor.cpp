/*
 * Looks a colour name up in a small fixed table and falls back to the default when the environment
 * gives no usable one.
 */
#include "pc/window/phosphor.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct Phosphor {
  std::string_view name;
  Rgb colour;
};

constexpr Phosphor phosphors[] = {
    {"white", {0xFF, 0xFF, 0xFF}},  // the usual paper-white monitor
    {"green", {0x00, 0xFF, 0x00}},  // P1 phosphor
    {"amber", {0xFF, 0xB0, 0x00}},  // P3 phosphor
};

}  // namespace

std::optional<Rgb> phosphor_named(std::string_view name) {
  for (const Phosphor& p : phosphors)
    if (p.name == name) return p.colour;
  return std::nullopt;
}

Rgb phosphor_from_environment() {
  const char* name = std::getenv("CPLANE_HERCULES_COLOUR");
  // An empty value counts as unset, so it gives the default without the message on standard error.
  if (name == nullptr || *name == '\0') return default_phosphor;
  if (auto colour = phosphor_named(name)) return *colour;
  std::fprintf(stderr, "cplane: CPLANE_HERCULES_COLOUR=%s is not white, green or amber; using white\n", name);
  return default_phosphor;
}
