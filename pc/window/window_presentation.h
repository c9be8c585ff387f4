// The window presentation: the PC's monitor in an SDL window and its keyboard.
// The window lives on a thread of its own, so it keeps answering (moving,
// resizing, closing, the cursor's blink) however long the program computes
// between two calls. Alt+Enter toggles full screen. Closing the window ends the
// program as End does: fetch_keys throws ProgramExit{0} once the window is gone.
// Hercules dots take the colour CPLANE_HERCULES_COLOUR names (default white).
#pragma once

#include <memory>

#include "pc/presentation.h"

// Opens the window; throws std::runtime_error saying why when no window can be
// opened (no display server, no console font).
std::unique_ptr<Presentation> make_window_presentation();
