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

namespace {

// `what` went wrong with the font `name`: "NAME: what", or only `what` for a
// caller that names the file itself (an empty name).
std::runtime_error font_error(const std::string& name, const std::string& what) {
  return std::runtime_error(name.empty() ? what : name + ": " + what);
}

}  // namespace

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
    throw font_error(name, "cannot open the font");
  }
  constexpr size_t limit = 16 << 20;  // no console font comes near this
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (;;) {
    int got = gzread(in.get(), chunk, sizeof chunk);
    if (got < 0) throw font_error(name, "cannot read the font");
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
    if (data.size() > limit) throw font_error(name, "the font file is too large");
  }
  try {
    return parse(data);
  } catch (const std::runtime_error& error) {
    throw font_error(name, error.what());
  }
}
