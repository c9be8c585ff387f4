// BitmapFont::load, apart from the parser: it alone needs zlib, which the
// browser build (which compiles its font in) does without.
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/window/bitmap_font.h"

BitmapFont BitmapFont::load(const std::filesystem::path& file) {
  // gzread passes an uncompressed file through unchanged.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(file.c_str(), "rb"), gzclose);
  if (!in) throw std::runtime_error("cannot open font " + file.string());
  constexpr size_t limit = 16 << 20;  // no console font comes near this
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    int got = gzread(in.get(), chunk, sizeof chunk);
    if (got < 0) throw std::runtime_error("cannot read font " + file.string());
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > limit) throw std::runtime_error("font file too large: " + file.string());
  }
  try {
    return parse(data);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(file.string() + ": " + error.what());
  }
}
