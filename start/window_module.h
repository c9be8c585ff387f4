// The window presentation, loaded from its module (cplane_window.so) the first
// time it is asked for: the module is looked for next to the executable, then in
// the installed library directory (CPLANE_WINDOW_MODULE_DIR, relative to the
// executable's directory). A file there that the loader could hang or crash on
// (a FIFO, a truncated library: see loadable_file.h) is refused unloaded. The
// module stays loaded to the end of the process.
#pragma once

#include <memory>
#include <stdexcept>

#include "pc/presentation.h"
#include "pc/window/window_settings.h"

// The module could not be loaded or is not this program's: the message names
// the file and why (what the loader said, or why it was not asked).
struct WindowModuleMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens the window; throws WindowModuleMissing, or what the window throws
// when it cannot open (see make_window_presentation).
std::unique_ptr<Presentation> load_window_presentation(const WindowSettings& settings);
