/*
 * Checks how environment variables become the presentation settings, including whether a display
 * server is named. The tests change the real process environment, so they first construct a
 * CleanEnvironment, which clears the listed variables and restores them at the end of its scope.
 * They then set what a case needs and read the settings afresh.
 */
#include "start/presentation_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// A variable the start-up reads but that is absent here would leak from the caller's shell into
// the tests. The index in this array also pairs each name with its saved value.
constexpr const char* read_variables[] = {"CPLANE_DISPLAY", "CPLANE_KEYS",   "DISPLAY", "WAYLAND_DISPLAY",
                                          "TERM",           "COLORTERM",     "TMUX",    "CPLANE_TERMINAL_GRAPHICS",
                                          "CPLANE_FONT"};

// The variables the start-up reads, each unset for one test and put back after.
class CleanEnvironment {
 public:
  CleanEnvironment() {
    for (const char* name : read_variables) {
      const char* value = std::getenv(name);
      // Copied into a string before the variable is unset, since the pointer from getenv need not
      // stay valid once the environment changes.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  // Runs on leaving the scope, even when a test returns early, so later tests find the environment
  // as it was.
  ~CleanEnvironment() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(read_variables[i], saved_[i]->c_str(), 1);
      } else {
        // A variable that was unset before may have been set by the test, so it has to be removed
        // again.
        unsetenv(read_variables[i]);
      }
    }
  }

 private:
  // In the order of read_variables; nullopt marks a variable that was unset, as opposed to one set
  // to an empty string.
  std::vector<std::optional<std::string>> saved_;
};

using Field = std::optional<std::string> (*)(const PresentationSettings&);

// Each variable lands in its own field, as it was set: unset stays distinct
// from empty, since the presentations tell the two apart.
TEST(PresentationSettings, EachVariableIsHandedOnAsItWasSet) {
  const struct {
    const char* name;
    Field field;
  } cases[] = {
      {"CPLANE_DISPLAY", [](const PresentationSettings& s) { return s.display; }},
      {"CPLANE_KEYS", [](const PresentationSettings& s) { return s.keys; }},
      {"TERM", [](const PresentationSettings& s) { return s.terminal.term; }},
      {"COLORTERM", [](const PresentationSettings& s) { return s.terminal.colorterm; }},
      {"TMUX", [](const PresentationSettings& s) { return s.terminal.tmux; }},
      {"CPLANE_TERMINAL_GRAPHICS", [](const PresentationSettings& s) { return s.terminal.graphics; }},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so the variable set by the previous case is gone before this one is
    // read.
    CleanEnvironment clean;
    EXPECT_EQ(c.field(presentation_settings_from_environment()), std::nullopt) << c.name << " unset";
    setenv(c.name, "", 1);
    EXPECT_EQ(c.field(presentation_settings_from_environment()), "") << c.name << " empty";
    setenv(c.name, "value of one", 1);
    const PresentationSettings settings = presentation_settings_from_environment();
    EXPECT_EQ(c.field(settings), "value of one") << c.name;
    // With just one variable set, the other fields must stay nullopt; this catches a value that
    // lands in two fields or in the wrong one.
    for (const auto& other : cases) {
      if (other.field != c.field) {
        EXPECT_EQ(other.field(settings), std::nullopt) << c.name << " read as " << other.name;
      }
    }
  }
}

TEST(PresentationSettings, TheWindowsFontIsTheFileNamedOrNone) {
  CleanEnvironment clean;
  // Unlike the optional fields above, an unset font gives an empty string.
  EXPECT_EQ(presentation_settings_from_environment().window.font_file, "");
  setenv("CPLANE_FONT", "/fonts/my font.psf", 1);
  EXPECT_EQ(presentation_settings_from_environment().window.font_file, "/fonts/my font.psf");
}

// A display server is reachable when either variable names one; an empty one
// names none.
TEST(PresentationSettings, EitherDisplayVariableNamesADisplayServer) {
  const struct {
    const char* x;
    const char* wayland;
    bool server;
  } cases[] = {
      {nullptr, nullptr, false}, {"", nullptr, false}, {nullptr, "", false}, {"", "", false},
      {":0", nullptr, true},     {nullptr, "wayland-0", true}, {":0", "wayland-0", true},
      {"", "wayland-0", true},   {":0", "", true},
  };
  for (const auto& c : cases) {
    CleanEnvironment clean;
    // A null entry leaves the variable unset, which CleanEnvironment has just ensured; setenv must
    // not be given a null value.
    if (c.x) setenv("DISPLAY", c.x, 1);
    if (c.wayland) setenv("WAYLAND_DISPLAY", c.wayland, 1);
    EXPECT_EQ(presentation_settings_from_environment().display_server, c.server)
        << (c.x ? c.x : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
  }
}

}  // namespace
