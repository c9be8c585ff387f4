// The window presentation: the PC's monitor in an SDL window and its keyboard.
// The window lives on a thread of its own, so it keeps answering (moving,
// resizing, closing, the cursor's blink) however long the program computes
// between two calls, and sleeps while nothing changes. Alt+Enter toggles full
// screen. The title shows the program's status, or a message for some seconds.
// A click on the picture is handed on by fetch_clicks at the frame position under
// the pointer (the second click of a double click takes it), and so is a step
// of the wheel there; clicks and steps on the text screen or beside the picture
// are ignored. Closing the window ends the program
// as End does: fetch_keys throws ProgramExit{0} once the window is gone. A
// window ended from outside (the connection to the display server lost, the
// window destroyed by another program) ends it with ProgramExit{2} and a line
// saying so.
// Hercules dots take the colour CPLANE_HERCULES_COLOUR names (default white).
#pragma once

#include <memory>

#include "pc/presentation.h"
#include "pc/window/window_settings.h"

// Opens the window; throws std::runtime_error saying why when no window can be
// opened (no display server, no console font).
std::unique_ptr<Presentation> make_window_presentation(const WindowSettings& settings);
