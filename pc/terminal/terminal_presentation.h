// The terminal presentation: the console's text written to the terminal as
// text, graphics in the alternate screen (sixel, the kitty graphics protocol or
// colour half blocks), keys read in raw mode and decoded from escape sequences,
// clicks on the picture from the terminal's mouse reports, the program's state
// in the terminal's title, and messages whole on the terminal's bottom rows.
#pragma once

#include <memory>

#include "pc/presentation.h"
#include "pc/terminal/terminal_settings.h"

// Takes over standard input and output, which must be terminals. The terminal
// is put back as it was found by restore(), by the destructor and on the
// terminating signals. An unknown kind in `settings.graphics` is reported on
// standard error here, before the terminal is touched.
std::unique_ptr<Presentation> make_terminal_presentation(const TerminalSettings& settings);

// The same on other terminal descriptors (a pseudo-terminal in tests).
std::unique_ptr<Presentation> make_terminal_presentation_on(int in_fd, int out_fd, const TerminalSettings& settings);
