/*
 * Encodes a frame as PNG, then as base64, and wraps the digits in kitty graphics commands. A frame
 * that cannot be encoded appends nothing.
 */
#include "pc/terminal/kitty_image.h"

#include "pc/png_writer.h"

namespace {
// The protocol's limit for one chunk; as a multiple of 4 it also never splits a base64 group.
constexpr size_t chunk_size = 4096;
}  // namespace

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounded up to whole groups: 4 bytes need 6 / 3 * 4 = 8 digits, padding included.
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

std::string png_of_frame(const IndexedFrame& frame) {
  std::string png, error;
  PngOptions fast;
  fast.fast = true;
  if (!encode_indexed_png(frame, fast, png, error)) return {};
  return png;
}

void encode_kitty_image(const IndexedFrame& frame, std::string& out) {
  const std::string data = base64(png_of_frame(frame));
  if (data.empty()) return;
  for (size_t at = 0; at < data.size(); at += chunk_size) {
    const bool more = at + chunk_size < data.size();
    out += "\033_G";
    // q=2: no replies; C=1: the cursor stays where it is.
    if (at == 0) out += "a=T,f=100,i=1,p=1,q=2,C=1,";
    // 5000 digits go out as 4096 with m=1 and 904 with m=0, which ends the image.
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, chunk_size);
    out += "\033\\";
  }
}

void encode_kitty_delete(std::string& out) { out += "\033_Ga=d,d=I,i=1,q=2\033\\"; }
