/*
 * Runs phosphor_of_setting over accepted, unset and unknown settings and compares the colour and
 * the warning text. A name must match exactly, including case and blanks, and anything else gives
 * white with a warning; an unset or empty setting gives white without one.
 */
#include "pc/phosphor.h"

#include <gtest/gtest.h>

namespace {

TEST(Phosphor, SettingsAndTheirWarning) {
  const struct {
    const char* setting;  // nullptr: unset
    Rgb colour;
    const char* warning;
  } cases[] = {
      {nullptr, {0xFF, 0xFF, 0xFF}, ""},
      {"", {0xFF, 0xFF, 0xFF}, ""},
      {"white", {0xFF, 0xFF, 0xFF}, ""},
      {"green", {0x00, 0xFF, 0x00}, ""},
      {"amber", {0xFF, 0xB0, 0x00}, ""},
      {"purple", {0xFF, 0xFF, 0xFF}, "CPLANE_HERCULES_COLOUR=purple: expected white, green or amber; using white"},
      {"Green", {0xFF, 0xFF, 0xFF}, "CPLANE_HERCULES_COLOUR=Green: expected white, green or amber; using white"},
      {"green ", {0xFF, 0xFF, 0xFF}, "CPLANE_HERCULES_COLOUR=green : expected white, green or amber; using white"},
      // outside text is shown escaped: no control sequence reaches the terminal
      {"\033[2J", {0xFF, 0xFF, 0xFF}, "CPLANE_HERCULES_COLOUR=\\x1B[2J: expected white, green or amber; using white"},
  };
  for (const auto& c : cases) {
    // Starts with old text so that an accepted setting has to clear the warning, not merely leave
    // it alone.
    std::string warning = "stale";
    EXPECT_EQ(phosphor_of_setting(c.setting, warning), c.colour) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(warning, c.warning);
  }
  EXPECT_FALSE(phosphor_named("purple").has_value());
}

}  // namespace
