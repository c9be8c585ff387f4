// The text a screen print carries: what the view is (program, mode, palette,
// budget, plane, the five values) and a CPLANE_KEYS script that draws the same
// view again from the start of the program, prints it and ends.
#pragma once

#include <string>
#include <utility>
#include <vector>

using PrintText = std::vector<std::pair<std::string, std::string>>;

// Keyword and text pairs for the PNG's text chunks, in order: Software,
// Source, Description, "cplane view", "cplane argument" (only when the
// fixed-point path needs the command-line argument 1), CPLANE_KEYS, and a
// Comment when the keys cannot give the print exactly (colours from a palette
// file, a picture stopped or still being drawn, the cross-hair shown). During
// the dialogue only Software.
PrintText print_view_text();

// The answer typed for `value`: its shortest decimal form, checked with the
// program's own conversion of typed answers to give back exactly `value` (and
// widened to %.9g or more digits if it did not).
std::string typed_real(float value);
