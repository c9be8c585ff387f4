// The settings that choose and shape the presentation, read from the
// environment once at start; each value as it was set, nullopt when unset.
// What they mean is the presentations' business (presentation_choice.h).
#pragma once

#include <optional>
#include <string>

#include "pc/terminal/terminal_settings.h"
#include "pc/window/window_settings.h"

struct PresentationSettings {
  std::optional<std::string> display;  // CPLANE_DISPLAY: window, terminal or none
  std::optional<std::string> keys;     // CPLANE_KEYS: a readable key script
  bool display_server = false;         // DISPLAY or WAYLAND_DISPLAY names a display server
  TerminalSettings terminal;
  WindowSettings window;
};

PresentationSettings presentation_settings_from_environment();
