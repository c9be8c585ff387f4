/*
 * Turns a loaded bitmap font into PSF2 bytes, then prints those bytes as C++ source text. The
 * glyphs are stored in character code order, so a reader finds one by its code alone. Both
 * functions build their result in memory and leave writing it to the caller.
 */
#include "pc/web/font_source.h"

#include <cstdio>

#include "pc/screen_paint/bitmap_font.h"
#include "pc/screen_paint/screen_image.h"

namespace {

constexpr int glyphs = 256;

void put_le32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> pc_order_psf(const BitmapFont& font) {
  // Rows are padded to whole bytes: a width of 9 gives (9 + 7) / 8 = 2.
  const int row_bytes = (font.width() + 7) / 8;
  std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};  // the PSF2 magic
  put_le32(psf, 0);                                      // version
  // The magic and the seven fields after it, four bytes each, make up these 32 bytes.
  put_le32(psf, 32);                                     // header size
  put_le32(psf, 0);                                      // flags: no Unicode table
  put_le32(psf, glyphs);
  put_le32(psf, static_cast<uint32_t>(row_bytes * font.height()));
  put_le32(psf, static_cast<uint32_t>(font.height()));
  put_le32(psf, static_cast<uint32_t>(font.width()));
  for (int code = 0; code < glyphs; ++code) {
    const int glyph = text_screen_glyph(font, static_cast<uint8_t>(code));
    for (int y = 0; y < font.height(); ++y) {
      for (int byte = 0; byte < row_bytes; ++byte) {
        uint8_t bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = byte * 8 + bit;
          // The leftmost dot is the top bit; padding bits past the width stay 0 and are never
          // asked of the font.
          if (x < font.width() && font.dot(glyph, x, y)) bits |= static_cast<uint8_t>(0x80 >> bit);
        }
        psf.push_back(bits);
      }
    }
  }
  return psf;
}

std::string font_source_text(const std::vector<uint8_t>& psf, const std::string& origin) {
  std::string text = "// Made by cplane-font-source from " + origin +
                     ": the PC's 256 glyphs in code page 437 order.\n"
                     "#include \"pc/web/pc_font.h\"\n\n"
                     "const uint8_t pc_font_psf[] = {";
  for (size_t i = 0; i < psf.size(); ++i) {
    char byte[16];
    // The longest piece, a line break, four spaces and "255,", takes 9 characters and the
    // terminator.
    std::snprintf(byte, sizeof byte, "%s%u,", i % 16 == 0 ? "\n    " : " ", unsigned(psf[i]));
    text += byte;
  }
  text += "\n};\nconst size_t pc_font_psf_size = sizeof pc_font_psf;\n";
  return text;
}
