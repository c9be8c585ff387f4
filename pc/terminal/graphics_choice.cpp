#include "pc/terminal/graphics_choice.h"

#include <algorithm>
#include <string_view>

namespace {

struct NamedChoice {
  std::string_view name;
  GraphicsChoice choice;
};

const NamedChoice forced_choices[] = {
    {"sixel", {GraphicsKind::sixel, ColourDepth::true_colour}},
    {"kitty", {GraphicsKind::kitty, ColourDepth::true_colour}},
    {"truecolour", {GraphicsKind::half_blocks, ColourDepth::true_colour}},
    {"truecolor", {GraphicsKind::half_blocks, ColourDepth::true_colour}},
    {"256", {GraphicsKind::half_blocks, ColourDepth::indexed_256}},
};

// TERM values (or their start) of terminals that show 24-bit colour but may
// not say so in COLORTERM.
const std::string_view true_colour_terms[] = {
    "xterm-kitty",  // kitty
    "foot",         // foot, foot-direct
    "wezterm",      // WezTerm
    "alacritty",    // Alacritty
    "contour",      // Contour
};

// How the version answers of terminals that show 24-bit colour begin, their
// name and what follows it. Over ssh, or started from a program that unset
// COLORTERM, the answer still tells them apart from terminals with 256.
const std::string_view true_colour_versions[] = {
    "XTerm(",    // XTerm(379); an xterm new enough to answer has direct colour, on by default
    "kitty(",    // kitty(0.26.5)
    "foot(",     // foot(1.13.1)
    "WezTerm ",  // WezTerm 20230408-112425-69ae8472
    "tmux ",     // tmux 3.3a
};

}  // namespace

std::optional<GraphicsChoice> forced_graphics(const char* setting) {
  if (!setting) return std::nullopt;
  for (const auto& named : forced_choices)
    if (named.name == setting) return named.choice;
  return std::nullopt;
}

ColourDepth colour_depth_from_settings(const char* colorterm, const char* term, const char* tmux,
                                          std::string_view version) {
  const std::string_view colours = colorterm ? colorterm : "";
  if (colours == "truecolor" || colours == "24bit") return ColourDepth::true_colour;
  if (tmux && *tmux) return ColourDepth::true_colour;
  const std::string_view name = term ? term : "";
  if (name.find("direct") != std::string_view::npos) return ColourDepth::true_colour;
  for (std::string_view known : true_colour_terms)
    if (name.starts_with(known)) return ColourDepth::true_colour;
  for (std::string_view known : true_colour_versions)
    if (version.starts_with(known)) return ColourDepth::true_colour;
  return ColourDepth::indexed_256;
}

GraphicsKind graphics_from_answers(bool kitty_answered_first, const std::vector<int>& attributes) {
  // Tested first, so kitty wins even when the attributes also hold 4.
  if (kitty_answered_first) return GraphicsKind::kitty;
  if (std::find(attributes.begin(), attributes.end(), 4) != attributes.end()) return GraphicsKind::sixel;
  return GraphicsKind::half_blocks;
}
