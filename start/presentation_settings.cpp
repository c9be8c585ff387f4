/*
 * Copies the environment variables that shape the presentation into one struct, without judging
 * their values.
 */
#include "start/presentation_settings.h"

#include <cstdlib>

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // The text is copied, since a later change to the environment may invalidate the pointer from
  // getenv.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

bool set_and_not_empty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

PresentationSettings presentation_settings_from_environment() {
  PresentationSettings settings;
  settings.display = variable("CPLANE_DISPLAY");
  settings.keys = variable("CPLANE_KEYS");
  // Empty counts as unset here, so an empty DISPLAY alone does not make a window a candidate.
  settings.display_server = set_and_not_empty("DISPLAY") || set_and_not_empty("WAYLAND_DISPLAY");
  settings.terminal.term = variable("TERM");
  settings.terminal.colorterm = variable("COLORTERM");
  settings.terminal.tmux = variable("TMUX");
  settings.terminal.graphics = variable("CPLANE_TERMINAL_GRAPHICS");
  settings.window.font_file = variable("CPLANE_FONT").value_or("");
  return settings;
}
