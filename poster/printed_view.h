// A print's view: the text chunks of a PNG file, and the "cplane view" text
// (program=... arithmetic=... mode=... palette=F... iterations=... plane=...
// zr=... zi=... cr=... ci=... range=...) parsed into the dialogue's choices and
// values. Every failure is one line for the user.
#pragma once

#include <cstdint>
#include <string>

#include "common/types.h"
#include "pc/png_writer.h"

struct PrintedView {
  std::string program;       // "cplane" or "cplane-sw": the rule the view was drawn with
  bool fixed_point = false;  // arithmetic=fixed-point: the program's argument 1
  DisplayMode mode = 0;      // 4, 13, 14, 16, 18, 20 or 21
  uint8_t palette_key = 0;   // the palette screen's function key (its code)
  int16_t iterations = 0;
  PlaneKind plane = plane_mandelbrot;
  float zr = 0, zi = 0, cr = 0, ci = 0, range = 0;
};

// The text chunks (tEXt, zTXt, iTXt, before and after the picture) of the PNG
// file at `path`, each value as its chunk holds it (Latin-1 in tEXt and zTXt,
// UTF-8 in iTXt). False with the reason when the file cannot be read, is not a
// whole PNG file or is larger than any poster (32767 each way).
bool read_png_text(const std::string& path, PngTextPairs& text, std::string& error);

// The value of the first chunk with `key`, or nullptr.
const std::string* text_value(const PngTextPairs& text, const std::string& key);

// Parses a "cplane view" value: every field once, each a value the program's
// dialogue can have given (the reals and the budget as its conversion of typed
// answers reads them, the whole text of each). False with the reason.
bool parse_view_fields(const std::string& fields, PrintedView& view, std::string& error);
