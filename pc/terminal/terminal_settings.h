// What the terminal presentation is told about the terminal at start, each
// value as it was set (nullopt when unset): the start-up reads them, the
// presentation only interprets them.
#pragma once

#include <optional>
#include <string>

struct TerminalSettings {
  std::optional<std::string> term;       // TERM: the Linux console, tmux or screen, a title, true colour
  std::optional<std::string> colorterm;  // COLORTERM: truecolor or 24bit
  std::optional<std::string> tmux;       // TMUX: inside tmux when not empty
  std::optional<std::string> graphics;   // CPLANE_TERMINAL_GRAPHICS: a forced kind, reported when unknown
};
