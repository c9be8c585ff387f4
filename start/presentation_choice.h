// The presentation CPLANE_DISPLAY asks for, or the best one this machine and
// build can have when it asks for none; in the browser build, the page.
#pragma once

#include <memory>
#include <string>

#include "pc/presentation.h"
#include "start/presentation_settings.h"

// nullptr with the message in `error` when it cannot be had. Without
// CPLANE_DISPLAY, a window that cannot open (a display variable with no server
// behind it) gives way to the terminal, and that to none; one that cannot start
// because of a setting (UnusableSetting) or whose module cannot be loaded
// (WindowModuleMissing) says so on standard error first. Throws
// what the last presentation tried throws (KeyScriptError for a bad CPLANE_KEYS).
std::unique_ptr<Presentation> make_presentation(const PresentationSettings& settings, std::string& error);
