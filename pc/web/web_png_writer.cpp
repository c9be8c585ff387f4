// The browser build's encode_indexed_png (pc/png_writer.h): the same checks and
// palette as the libpng writer, the file made by the page (fast-png). Text
// chunks go in as tEXt where the value is Latin-1 text; fast-png writes no iTXt,
// so a pair with other characters is left out.
#include <array>

#include "pc/png_writer.h"
#include "pc/web/page.h"

bool encode_indexed_png(const IndexedFrame& picture, const PngOptions& options, std::string& png,
                        std::string& error) {
  png.clear();
  const int colours = png_palette_size(picture, options, error);
  if (colours == 0) return false;
  std::array<uint8_t, 3 * 256> palette{};
  for (int i = 0; i < colours; ++i) {
    palette[3 * i] = picture.palette[i].r;
    palette[3 * i + 1] = picture.palette[i].g;
    palette[3 * i + 2] = picture.palette[i].b;
  }
  // Each key and value ends at a NUL, as in a text chunk.
  std::string text;
  if (options.text != nullptr) {
    for (const auto& [key, value] : *options.text) {
      text.append(key.c_str()).push_back('\0');
      text.append(value.c_str()).push_back('\0');
    }
  }
  return page_encode_png(picture.pixels.data(), picture.width, picture.height, palette.data(), colours, text.data(),
                         text.size(), png, error);
}
