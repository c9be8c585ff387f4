#include "pc/phosphor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/user_message.h"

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
    std::string warning = "stale";
    EXPECT_EQ(phosphor_of_setting(c.setting, warning), c.colour) << (c.setting ? c.setting : "unset");
    EXPECT_EQ(warning, c.warning);
  }
  EXPECT_FALSE(phosphor_named("purple").has_value());
}

TEST(Phosphor, TheEnvironmentsUnknownNameIsOneLineOnStandardError) {
  set_program_name("cplane");
  setenv("CPLANE_HERCULES_COLOUR", "blue", 1);
  testing::internal::CaptureStderr();
  const Rgb colour = phosphor_from_environment();
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(colour, white_phosphor);
  EXPECT_EQ(error, "cplane: CPLANE_HERCULES_COLOUR=blue: expected white, green or amber; using white\n");
  setenv("CPLANE_HERCULES_COLOUR", "amber", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(phosphor_from_environment(), (Rgb{0xFF, 0xB0, 0x00}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  unsetenv("CPLANE_HERCULES_COLOUR");
}

}  // namespace
