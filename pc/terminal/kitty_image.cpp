#include "pc/terminal/kitty_image.h"

#include <png.h>

#include <algorithm>

namespace {

constexpr size_t chunk_size = 4096;

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

}  // namespace

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[group >> 18 & 63];
    out += digits[group >> 12 & 63];
    out += left > 1 ? digits[group >> 6 & 63] : '=';
    out += left > 2 ? digits[group & 63] : '=';
  }
  return out;
}

namespace {

// libpng reports errors by longjmp, so this function holds no object with a
// destructor; the caller owns the output.
bool write_png(const IndexedFrame& frame, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, append_to_string, flush_nothing);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int colours = *std::max_element(frame.pixels.begin(), frame.pixels.end()) + 1;
  png_color palette[256];
  for (int i = 0; i < colours; ++i) palette[i] = {frame.palette[i].r, frame.palette[i].g, frame.palette[i].b};
  png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, frame.pixels.data() + static_cast<size_t>(y) * frame.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string png_of_frame(const IndexedFrame& frame) {
  std::string out;
  if (frame.empty() || !write_png(frame, &out)) return {};
  return out;
}

void encode_kitty_image(const IndexedFrame& frame, std::string& out) {
  const std::string data = base64(png_of_frame(frame));
  if (data.empty()) return;
  for (size_t at = 0; at < data.size(); at += chunk_size) {
    const bool more = at + chunk_size < data.size();
    out += "\033_G";
    // q=2: no replies; C=1: the cursor stays where it is.
    if (at == 0) out += "a=T,f=100,i=1,p=1,q=2,C=1,";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, chunk_size);
    out += "\033\\";
  }
}

void encode_kitty_delete(std::string& out) { out += "\033_Ga=d,d=I,i=1,q=2\033\\"; }
