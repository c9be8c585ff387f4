/*
 * Checks that exact lower-case names choose the Hercules colour and that an unset, empty or
 * unknown setting falls back to white.
 */
#include "pc/window/phosphor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Phosphor, NamesAndTheEnvironment) {
  const struct {
    const char* setting;  // nullptr: unset
    Rgb colour;
  } cases[] = {
      {nullptr, {0xFF, 0xFF, 0xFF}},  {"", {0xFF, 0xFF, 0xFF}},      {"white", {0xFF, 0xFF, 0xFF}},
      {"green", {0x00, 0xFF, 0x00}},  {"amber", {0xFF, 0xB0, 0x00}}, {"purple", {0xFF, 0xFF, 0xFF}},
      {"Green", {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    if (c.setting) setenv("CPLANE_HERCULES_COLOUR", c.setting, 1);
    else unsetenv("CPLANE_HERCULES_COLOUR");
    // The variable changes between rows, so it must be read again on each call.
    EXPECT_EQ(phosphor_from_environment(), c.colour) << (c.setting ? c.setting : "unset");
  }
  unsetenv("CPLANE_HERCULES_COLOUR");
  EXPECT_FALSE(phosphor_named("purple").has_value());
}

}  // namespace
