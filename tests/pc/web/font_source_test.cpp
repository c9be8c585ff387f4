#include "pc/web/font_source.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "pc/screen_paint/bitmap_font.h"
#include "pc/screen_paint/cp437.h"
#include "pc/screen_paint/screen_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

void put_utf8(Bytes& b, char32_t c) {
  if (c < 0x80) {
    b.push_back(uint8_t(c));
  } else if (c < 0x800) {
    b.insert(b.end(), {uint8_t(0xC0 | c >> 6), uint8_t(0x80 | (c & 0x3F))});
  } else {
    b.insert(b.end(), {uint8_t(0xE0 | c >> 12), uint8_t(0x80 | (c >> 6 & 0x3F)), uint8_t(0x80 | (c & 0x3F))});
  }
}

// A Unicode console font of 9 x 16 glyphs (two bytes a row, so the ninth dot
// is in a byte of its own) laid out unlike code page 437: glyph g shows the
// character of code (g * 7 + 3) % 256, and its dots spell g, row by row.
Bytes shuffled_font() {
  constexpr int count = 256, width = 9, height = 16, row_bytes = 2;
  Bytes b = {0x72, 0xb5, 0x4a, 0x86};
  for (uint32_t v : {0u, 32u, 1u, uint32_t(count), uint32_t(row_bytes * height), uint32_t(height), uint32_t(width)})
    put32(b, v);
  for (int g = 0; g < count; ++g)
    for (int y = 0; y < height; ++y) {
      b.push_back(uint8_t(g ^ (y * 37)));
      b.push_back(y == g % height ? 0x80 : 0);  // the ninth dot on one row
    }
  for (int g = 0; g < count; ++g) {
    put_utf8(b, cp437_to_unicode[size_t((g * 7 + 3) % 256)]);
    b.push_back(0xFF);
  }
  return b;
}

TEST(FontSource, HoldsEachCodesGlyphInCodeOrder) {
  const BitmapFont font = BitmapFont::parse(shuffled_font());
  const Bytes psf = pc_order_psf(font);
  const BitmapFont pc = BitmapFont::parse(psf);
  ASSERT_EQ(pc.glyph_count(), 256);
  ASSERT_EQ(pc.width(), 9);
  ASSERT_EQ(pc.height(), 16);
  EXPECT_FALSE(pc.has_unicode_table());
  for (int code = 0; code < 256; ++code) {
    const int glyph = text_screen_glyph(font, uint8_t(code));
    ASSERT_NE(glyph, code) << "the test font must be laid out unlike code page 437";
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(pc.dot(code, x, y), font.dot(glyph, x, y)) << code << " " << x << "," << y;
  }
  // The page draws code c with glyph c.
  EXPECT_EQ(text_screen_glyph(pc, 0xDB), 0xDB);
}

TEST(FontSource, SourceTextHoldsTheBytes) {
  const Bytes psf = {0x72, 0xB5, 0x4A, 0x86, 0, 255, 7, 16, 17, 128};
  const std::string text = font_source_text(psf, "a test font");
  EXPECT_NE(text.find("a test font"), std::string::npos);
  EXPECT_NE(text.find("#include \"pc/web/pc_font.h\""), std::string::npos);
  const size_t open = text.find("const uint8_t pc_font_psf[] = {");
  const size_t close = text.find("};", open);
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  const std::string array = text.substr(open, close - open);
  Bytes back;
  const std::regex number("(\\d+),");
  for (auto it = std::sregex_iterator(array.begin() + array.find('{'), array.end(), number); it != std::sregex_iterator();
       ++it)
    back.push_back(uint8_t(std::stoi((*it)[1])));
  EXPECT_EQ(back, psf);
  EXPECT_NE(text.find("const size_t pc_font_psf_size = sizeof pc_font_psf;"), std::string::npos);
}

}  // namespace
