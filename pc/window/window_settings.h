// What the window is told at start; the start-up reads it and hands it through
// the module's entry.
#pragma once

#include <string>

struct WindowSettings {
  std::string font_file;  // CPLANE_FONT: a PSF console font for the text screen; empty for Debian's
};
