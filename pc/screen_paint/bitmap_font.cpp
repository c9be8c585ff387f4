/*
 * Turns the bytes of a PSF font into a glyph bitmap and a map from characters to glyphs, then
 * answers which glyph a character takes and which of its dots are lit. Parsing checks the header
 * and the sizes before it copies the glyph rows, then reads the Unicode table if there is one. The
 * replacement glyph is chosen last, since that choice looks into the finished map.
 */
#include "pc/screen_paint/bitmap_font.h"

#include "pc/utf8.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr uint8_t psf1_mode_512 = 0x01, psf1_mode_table = 0x02, psf1_mode_sequences = 0x04;
constexpr uint8_t psf2_magic[4] = {0x72, 0xb5, 0x4a, 0x86};
constexpr uint32_t psf2_flag_table = 0x01;
constexpr int max_glyph_side = 64;        // larger glyphs are no console font
constexpr int max_glyphs = 65536;

uint32_t read_le32(std::span<const uint8_t> data, size_t at) {
  return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
         uint32_t(data[at + 3]) << 24;
}

[[noreturn]] void malformed(const char* what) { throw std::runtime_error(std::string("malformed PSF font: ") + what); }

}  // namespace

BitmapFont BitmapFont::parse(std::span<const uint8_t> data) {
  BitmapFont font;
  size_t glyph_start = 0;
  bool has_table = false, psf2 = false;
  if (data.size() >= 4 && std::memcmp(data.data(), psf1_magic, 2) == 0) {
    uint8_t mode = data[2];
    font.width_ = 8;
    font.height_ = data[3];
    font.glyph_count_ = mode & psf1_mode_512 ? 512 : 256;
    has_table = mode & (psf1_mode_table | psf1_mode_sequences);
    glyph_start = 4;
  } else if (data.size() >= 32 && std::memcmp(data.data(), psf2_magic, 4) == 0) {
    uint32_t header = read_le32(data, 8), flags = read_le32(data, 12), count = read_le32(data, 16);
    uint32_t bytes = read_le32(data, 20), height = read_le32(data, 24), width = read_le32(data, 28);
    if (header < 32 || header > data.size()) malformed("header size");
    // A height of 0 passes here and is caught below. These limits keep the glyph data to at most
    // 65536 glyphs of 64 rows of 8 bytes, 32 MiB, so the products cannot overflow.
    if (width == 0 || width > max_glyph_side || height > max_glyph_side || count == 0 || count > max_glyphs)
      malformed("glyph size or count");
    // Rows are padded to whole bytes: 12 dots take 2 bytes, so a glyph 12 wide and 24 high must
    // state 48.
    if (bytes != height * ((width + 7) / 8)) malformed("glyph byte count");
    font.width_ = int(width);
    font.height_ = int(height);
    font.glyph_count_ = int(count);
    has_table = flags & psf2_flag_table;
    glyph_start = header;
    psf2 = true;
  } else {
    malformed("no PSF1 or PSF2 magic number");
  }
  if (font.height_ == 0 || font.height_ > max_glyph_side) malformed("glyph height");
  font.row_bytes_ = (font.width_ + 7) / 8;
  size_t glyph_bytes = size_t(font.glyph_count_) * size_t(font.height_) * size_t(font.row_bytes_);
  // In both formats glyph_start is at most the data size by now, so the unsigned subtraction
  // cannot wrap.
  if (data.size() - glyph_start < glyph_bytes) malformed("file shorter than its glyphs");
  font.glyphs_.assign(data.begin() + long(glyph_start), data.begin() + long(glyph_start + glyph_bytes));

  if (has_table) {
    // One entry per glyph: the characters it shows, then a terminator; combining
    // sequences (after a sequence mark) are skipped, since cells hold one character.
    size_t at = glyph_start + glyph_bytes, end = data.size();
    for (int glyph = 0; glyph < font.glyph_count_ && at < end; ++glyph) {
      bool in_sequence = false;
      while (at < end) {
        char32_t character;
        if (psf2) {
          // Neither FFh nor FEh occurs in UTF-8, so both marks can be tested before decoding.
          if (data[at] == 0xFF) { ++at; break; }
          if (data[at] == 0xFE) { ++at; in_sequence = true; continue; }
          character = next_utf8(data.data(), end, at);
        } else {
          if (end - at < 2) { at = end; break; }
          character = char32_t(data[at] | data[at + 1] << 8);
          at += 2;
          if (character == 0xFFFF) break;
          if (character == 0xFFFE) { in_sequence = true; continue; }
        }
        // When several glyphs claim a character, try_emplace keeps the first.
        if (!in_sequence) font.unicode_.try_emplace(character, glyph);
      }
    }
  }
  // Without a table the character's code is its position, so a 256-glyph font cannot hold U+FFFD
  // (65533) and takes '?' at 63. When neither is found, glyph 0 stays.
  for (char32_t candidate : {U'\uFFFD', U'?'}) {
    if (font.unicode_.contains(candidate) || (font.unicode_.empty() && candidate < char32_t(font.glyph_count_))) {
      font.replacement_ = font.glyph_for(candidate);
      break;
    }
  }
  return font;
}

int BitmapFont::glyph_for(char32_t character) const {
  if (unicode_.empty()) return character < char32_t(glyph_count_) ? int(character) : replacement_;
  auto found = unicode_.find(character);
  return found == unicode_.end() ? replacement_ : found->second;
}

// The arguments are not checked and must lie within the font. At width 12, x = 9 falls in the
// row's second byte, under the mask 40h.
bool BitmapFont::dot(int glyph, int x, int y) const {
  uint8_t byte = glyphs_[(size_t(glyph) * size_t(height_) + size_t(y)) * size_t(row_bytes_) + size_t(x / 8)];
  return byte & (0x80 >> (x % 8));
}
