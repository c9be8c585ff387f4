// Finds the PC-style 8 x 16 font for the text screen among Debian's console
// fonts (console-setup-linux, kbd), or the font file CPLANE_FONT names.
#pragma once

#include <filesystem>
#include <span>

#include "pc/screen_paint/bitmap_font.h"

// Debian's 8 x 16 console fonts with the PC's glyphs, in order of preference.
std::span<const char* const> console_font_paths();

// The font of CPLANE_FONT when it is set, else the first of console_font_paths()
// that can be read. Throws UnusableSetting when CPLANE_FONT names no font it can
// read, std::runtime_error saying what to install or set when there is none.
BitmapFont load_console_font();
