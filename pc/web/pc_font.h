// The text font compiled into the browser build: a PSF2 font of the PC's 256
// glyphs in code page 437 order (made at build time by cplane-font-source).
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t pc_font_psf[];
extern const size_t pc_font_psf_size;
