// The one C entry point of the window module (cplane_window.so), the shared
// library that alone links SDL2, so that a program without a window never loads
// it. The start-up finds it by name with dlsym and calls it when the window is
// chosen; the module and the program are built together from one source.
#pragma once

class Presentation;
struct WindowSettings;

inline constexpr char window_entry_name[] = "cplane_open_window";  // the function below
inline constexpr char window_module_file[] = "cplane_window.so";

// Raised when the Presentation interface or this entry changes, so that a
// module left from another build is refused rather than called.
inline constexpr unsigned window_interface_version = 3;

// Opens the window as make_window_presentation does (and throws as it does);
// the caller owns the result and deletes it. nullptr when `interface_version`
// is not this module's. `program_name` is the name the module's own messages
// begin with (see set_program_name); `settings` what the start-up read for the
// window.
extern "C" Presentation* cplane_open_window(unsigned interface_version, const char* program_name,
                                            const WindowSettings* settings);
using WindowEntry = Presentation* (*)(unsigned interface_version, const char* program_name,
                                      const WindowSettings* settings);
