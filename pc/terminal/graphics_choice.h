// How the terminal presentation draws graphics, chosen from the terminal's
// answers and the terminal settings read at start.
//   CPLANE_TERMINAL_GRAPHICS  sixel | kitty | truecolour | 256: forces a way
//   COLORTERM=truecolor|24bit, $TMUX (tmux converts colours for the terminal
//   outside it), a TERM of a terminal known to have true colour, or a version
//   answer (XTVERSION) of one, such as xterm's: 24-bit half blocks; otherwise
//   the 256-colour palette.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pc/terminal/half_blocks.h"

enum class GraphicsKind { half_blocks, sixel, kitty };

struct GraphicsChoice {
  GraphicsKind kind = GraphicsKind::half_blocks;
  ColourDepth depth = ColourDepth::true_colour;
  friend bool operator==(const GraphicsChoice&, const GraphicsChoice&) = default;
};

// The forced choice of CPLANE_TERMINAL_GRAPHICS; nullopt when unset or unknown.
std::optional<GraphicsChoice> forced_graphics(const char* setting);

// The depth of half-block colours from COLORTERM, TERM and TMUX (null when
// unset) and the terminal's answer to the version query (empty without one).
ColourDepth colour_depth_from_settings(const char* colorterm, const char* term, const char* tmux,
                                          std::string_view version);

// kitty when its query was answered before the device attributes; sixel when
// the attributes hold 4; otherwise half blocks.
GraphicsKind graphics_from_answers(bool kitty_answered_first, const std::vector<int>& attributes);
