// BitmapFont::load, apart from the parser: it alone needs zlib, which the
// browser build (which compiles its font in) does without.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/screen_paint/bitmap_font.h"

BitmapFont BitmapFont::load(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open font " + file.string());
  return load(fd, file.string());
}

BitmapFont BitmapFont::load(int fd, const std::string& name) {
  // gzread passes an uncompressed file through unchanged.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzdopen(fd, "rb"), gzclose);
  if (!in) {
    ::close(fd);
    throw std::runtime_error("cannot open font " + name);
  }
  constexpr size_t limit = 16 << 20;  // no console font comes near this
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    int got = gzread(in.get(), chunk, sizeof chunk);
    if (got < 0) throw std::runtime_error("cannot read font " + name);
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > limit) throw std::runtime_error("font file too large: " + name);
  }
  try {
    return parse(data);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(name + ": " + error.what());
  }
}
