// Screen prints: the screen as it stands, written to a file. A graphics screen is
// an 8-bit indexed PNG at the mode's own resolution whose pixel values are the
// colour indices and whose palette holds the colours shown (Hercules: index 0
// dark 000000, 1 lit FFFFFF); the text screen is its 25 lines with trailing
// blanks removed, each ended by "\n".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/rgb.h"

class Console;

class Monitor;

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width x height
  std::vector<Rgb> palette;
};

// Writes an indexed PNG; on failure returns false and says why in `error`.
bool write_indexed_png(const std::filesystem::path& file, const IndexedImage& image, std::string& error);

// The screen's file name for print number `number` (from 1): screen-001.png etc.
std::filesystem::path screen_print_path(const std::filesystem::path& dir, int number, bool text);

// Writes pc's screen as print number `number`; returns false with a reason on failure.
bool write_screen_print(const Monitor& monitor, const std::filesystem::path& dir, int number, std::string& error);

// The text screen's lines as a print shows them.
std::string text_screen_print(const Console& console);
