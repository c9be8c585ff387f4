/*
 * Works out how many palette entries a picture's PNG needs.
 */
#include <algorithm>

#include "pc/png_writer.h"

int png_palette_size(const IndexedFrame& picture, const PngOptions& options, std::string& error) {
  if (picture.empty() || picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    error = "no picture to write";
    return 0;
  }
  // Indices start at 0, so a highest index of 15 needs 16 entries.
  const int colours = options.colours > 0 ? options.colours
                                          : *std::max_element(picture.pixels.begin(), picture.pixels.end()) + 1;
  if (colours > 256) {
    error = "more than 256 colours";
    return 0;
  }
  return colours;
}
