// A fixed-size bitmap font read from a PSF console font (PSF1 or PSF2, plain or
// gzip-compressed), as Debian's console-setup and kbd packages ship them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class BitmapFont {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  int glyph_count() const { return glyph_count_; }
  bool has_unicode_table() const { return !unicode_.empty(); }

  // The glyph shown for a Unicode character: from the font's Unicode table when
  // it has one, else the glyph at that position; characters the font lacks show
  // as its replacement glyph (U+FFFD or '?', else glyph 0).
  int glyph_for(char32_t character) const;

  // True when the dot at (x, y) of the glyph is lit; x from the left, y from the top.
  bool dot(int glyph, int x, int y) const;

  // Parses a PSF1 or PSF2 font held in memory; throws std::runtime_error when the
  // data is not a well-formed PSF font.
  static BitmapFont parse(std::span<const uint8_t> data);
  // Reads and parses a font file, gunzipping it when compressed; throws
  // std::runtime_error naming the file when it cannot be read or parsed.
  static BitmapFont load(const std::filesystem::path& file);
  // The same from a file already open for reading, which it closes; `name`
  // names the file in messages, and an empty one leaves it to the caller.
  static BitmapFont load(int fd, const std::string& name);

 private:
  int width_ = 0, height_ = 0, glyph_count_ = 0, row_bytes_ = 0;
  std::vector<uint8_t> glyphs_;  // glyph_count_ × height_ rows of row_bytes_, MSB the leftmost dot
  std::unordered_map<char32_t, int> unicode_;
  int replacement_ = 0;
};
