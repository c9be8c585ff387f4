// Finds the PC-style 8 x 16 font for the text screen among Debian's console
// fonts (console-setup-linux, kbd), or the font file the user chose (CPLANE_FONT).
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "pc/screen_paint/bitmap_font.h"

// Debian's 8 x 16 console fonts with the PC's glyphs, in order of preference.
std::span<const char* const> console_font_paths();

// The font of `chosen_file` (CPLANE_FONT) when it is not empty, else the first
// of console_font_paths() that can be read. Throws UnusableSetting when the
// chosen file is no font it can read, std::runtime_error saying what to
// install or set when there is none.
BitmapFont load_console_font(const std::string& chosen_file);
