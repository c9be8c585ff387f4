// The page's text font, made at build time: the 256 glyphs of the PC's
// character set (code page 437) in their code order, taken from a console font
// as the window shows them, written as a PSF2 font (no Unicode table) inside a
// C++ source file that the browser build compiles in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BitmapFont;

// The PSF2 font whose glyph c is the glyph `font` shows for code c.
std::vector<uint8_t> pc_order_psf(const BitmapFont& font);

// A C++ source defining `pc_font_psf` and `pc_font_psf_size` (pc/web/pc_font.h)
// to hold `psf`; `origin` is named in its first comment.
std::string font_source_text(const std::vector<uint8_t>& psf, const std::string& origin);
