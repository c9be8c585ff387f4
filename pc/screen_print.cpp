#include "pc/screen_print.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "pc/monitor.h"

namespace {

constexpr Rgb hercules_print_colours[2] = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};  // dark, lit

IndexedImage graphics_image(const VideoAdapter& video) {
  IndexedImage image;
  image.width = video.width();
  image.height = video.height();
  image.indices.assign(video.pixels(), video.pixels() + static_cast<size_t>(image.width) * image.height);
  for (int i = 0; i < video.palette_size(); ++i) image.palette.push_back(video.shown_colour(i));
  return image;
}

IndexedImage hercules_image(const HerculesAdapter& hercules) {
  MonoFrame frame = hercules.decode();
  IndexedImage image;
  image.width = frame.width;
  image.height = frame.height;
  image.indices = std::move(frame.dots);
  image.palette.assign(std::begin(hercules_print_colours), std::end(hercules_print_colours));
  return image;
}

// libpng reports errors through longjmp; this keeps every object with a
// destructor out of the function that calls setjmp.
bool png_write_rows(FILE* file, const IndexedImage& image, const png_color* palette, int colours,
                    png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_indexed_png(const std::filesystem::path& path, const IndexedImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 256) {
    error = "nothing to print";
    return false;
  }
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(const_cast<png_bytep>(image.indices.data() + static_cast<size_t>(y) * image.width));
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = png_write_rows(file, image, palette.data(), static_cast<int>(palette.size()), rows.data());
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "could not write the image";
    return false;
  }
  return true;
}

std::filesystem::path screen_print_path(const std::filesystem::path& dir, int number, bool text) {
  char name[32];
  std::snprintf(name, sizeof name, "screen-%03d.%s", number, text ? "txt" : "png");
  return dir / name;
}

std::string text_screen_print(const Console& console) {
  std::string text;
  for (int row = 0; row < Console::rows; ++row) {
    std::string_view line = console.row_text(row);
    const size_t end = line.find_last_not_of(' ');
    text.append(end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1));
    text.push_back('\n');
  }
  return text;
}

bool write_screen_print(const Monitor& monitor, const std::filesystem::path& dir, int number, std::string& error) {
  const Shown shown = monitor.shown();
  const std::filesystem::path path = screen_print_path(dir, number, shown == Shown::text);
  std::string reason;
  bool written = false;
  if (shown == Shown::text) {
    std::ofstream out(path, std::ios::binary);
    const std::string text = text_screen_print(monitor.console());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    written = static_cast<bool>(out);
    if (!written) reason = std::strerror(errno);
  } else {
    const IndexedImage image =
        shown == Shown::hercules ? hercules_image(monitor.hercules()) : graphics_image(monitor.video());
    written = write_indexed_png(path, image, reason);
  }
  if (!written) error = "cannot write screen print " + path.string() + ": " + reason;
  return written;
}
