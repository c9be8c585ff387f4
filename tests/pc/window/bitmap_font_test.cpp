#include "pc/screen_paint/bitmap_font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/presentation.h"
#include "pc/screen_paint/cp437.h"
#include "pc/window/console_font.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// Glyph g of a test font: its first row holds g, every other row is empty.
void put_glyphs(Bytes& b, int count, int height, int row_bytes) {
  for (int g = 0; g < count; ++g)
    for (int y = 0; y < height; ++y)
      for (int i = 0; i < row_bytes; ++i) b.push_back(y == 0 && i == 0 ? uint8_t(g) : 0);
}

// A PSF1 font of 256 8 x 16 glyphs; `table`, when given, is appended as its
// Unicode table (one 0xFFFF-terminated list per glyph).
Bytes psf1(std::vector<std::vector<uint16_t>> table = {}) {
  Bytes b = {0x36, 0x04, uint8_t(table.empty() ? 0 : 2), 16};
  put_glyphs(b, 256, 16, 1);
  for (int g = 0; g < 256 && !table.empty(); ++g) {
    if (size_t(g) < table.size())
      for (uint16_t c : table[size_t(g)]) put16(b, c);
    put16(b, 0xFFFF);
  }
  return b;
}

// A PSF2 font of `count` glyphs of width x height with a UTF-8 Unicode table.
Bytes psf2(int count, int width, int height, std::vector<std::string> table) {
  Bytes b = {0x72, 0xb5, 0x4a, 0x86};
  const int row_bytes = (width + 7) / 8;
  put32(b, 0);
  put32(b, 32);
  put32(b, 1);
  put32(b, uint32_t(count));
  put32(b, uint32_t(row_bytes * height));
  put32(b, uint32_t(height));
  put32(b, uint32_t(width));
  put_glyphs(b, count, height, row_bytes);
  for (int g = 0; g < count; ++g) {
    if (size_t(g) < table.size()) b.insert(b.end(), table[size_t(g)].begin(), table[size_t(g)].end());
    b.push_back(0xFF);
  }
  return b;
}

TEST(BitmapFont, Psf1WithoutTableMapsCharactersToTheirPositions) {
  BitmapFont font = BitmapFont::parse(psf1());
  EXPECT_EQ(font.width(), 8);
  EXPECT_EQ(font.height(), 16);
  EXPECT_EQ(font.glyph_count(), 256);
  EXPECT_FALSE(font.has_unicode_table());
  EXPECT_EQ(font.glyph_for(U'A'), 'A');
  EXPECT_EQ(font.glyph_for(U'\u2588'), '?');  // beyond the glyphs: the replacement
  // Glyph 0x41's first row is 0100 0001: dots 1 and 7 lit.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(font.dot(0x41, x, 0), x == 1 || x == 7) << x;
  EXPECT_FALSE(font.dot(0x41, 1, 1));
}

TEST(BitmapFont, Psf1TableGivesGlyphsAndSkipsSequences) {
  std::vector<std::vector<uint16_t>> table(256);
  table[5] = {0x0041, 0x0391};                   // A and Greek Alpha share a glyph
  table[6] = {0x00E9, 0xFFFE, 0x0065, 0x0301};   // é, and the sequence e + acute
  table[7] = {0xFFFD};
  BitmapFont font = BitmapFont::parse(psf1(table));
  EXPECT_EQ(font.glyph_for(U'A'), 5);
  EXPECT_EQ(font.glyph_for(U'\u0391'), 5);
  EXPECT_EQ(font.glyph_for(U'\u00E9'), 6);
  EXPECT_EQ(font.glyph_for(U'e'), 7);  // only inside a sequence: not this glyph's; the replacement
  EXPECT_EQ(font.glyph_for(U'\u2588'), 7);
}

TEST(BitmapFont, Psf2WideGlyphsAndUtf8Table) {
  BitmapFont font = BitmapFont::parse(psf2(4, 12, 10, {"a", "\xE2\x96\x88", "?\xFE" "xy", "b"}));
  EXPECT_EQ(font.width(), 12);
  EXPECT_EQ(font.height(), 10);
  EXPECT_EQ(font.glyph_for(U'\u2588'), 1);
  EXPECT_EQ(font.glyph_for(U'b'), 3);
  EXPECT_EQ(font.glyph_for(U'x'), 2);  // sequence only: the replacement '?', glyph 2
  EXPECT_TRUE(font.dot(3, 6, 0));      // glyph 3's first byte 0000 0011
  EXPECT_TRUE(font.dot(3, 7, 0));
  EXPECT_FALSE(font.dot(3, 8, 0));     // second byte of the row is 0
}

TEST(BitmapFont, MalformedFontsAreRefused) {
  Bytes truncated = psf1();
  truncated.resize(4 + 255 * 16);
  Bytes bad_size = psf2(2, 8, 8, {});
  bad_size[20] = 9;  // bytes per glyph not height × row bytes
  Bytes bad_header = psf2(2, 8, 8, {});
  bad_header[8] = 0xFF, bad_header[9] = 0xFF;  // header beyond the data
  Bytes huge = psf2(2, 8, 8, {});
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;  // glyph count far beyond the data
  Bytes zero_height = psf1();
  zero_height[3] = 0;
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"empty", {}},
      {"not a font", {'h', 'e', 'l', 'l', 'o'}},
      {"glyphs cut short", truncated},
      {"glyph byte count", bad_size},
      {"header size", bad_header},
      {"glyph count", huge},
      {"zero height", zero_height},
  };
  for (const auto& c : cases) EXPECT_THROW(BitmapFont::parse(c.data), std::runtime_error) << c.what;
}

TEST(BitmapFont, TruncatedUnicodeTableKeepsWhatItHas) {
  Bytes data = psf1({{0x0041}, {0x0042}});
  data.resize(4 + 256 * 16 + 5);  // A's list, then half of B's code
  BitmapFont font = BitmapFont::parse(data);
  EXPECT_EQ(font.glyph_for(U'A'), 0);
}

TEST(BitmapFont, LoadsGzippedFilesAndNamesFilesItCannotRead) {
  auto dir = std::filesystem::temp_directory_path() / ("cplane-font-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Bytes data = psf1();
  gzFile out = gzopen((dir / "f.psf.gz").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  gzwrite(out, data.data(), unsigned(data.size()));
  gzclose(out);
  EXPECT_EQ(BitmapFont::load(dir / "f.psf.gz").glyph_for(U'Z'), 'Z');
  try {
    BitmapFont::load(dir / "missing.psf");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing.psf"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

// The installed Debian font shows the PC's characters: a full block fills its
// cell, a blank is empty, and letters differ from each other.
TEST(ConsoleFont, DebianFontShowsThePcCharacters) {
  BitmapFont font = [] {
    try {
      return BitmapFont(load_console_font(""));
    } catch (const std::runtime_error&) {
      return BitmapFont();
    }
  }();
  if (font.glyph_count() == 0) GTEST_SKIP() << "no Debian console font installed";
  ASSERT_EQ(font.width(), 8);
  ASSERT_EQ(font.height(), 16);
  auto lit = [&](uint8_t code) {
    int glyph = font.glyph_for(cp437_to_unicode[code]), n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) n += font.dot(glyph, x, y);
    return n;
  };
  EXPECT_EQ(lit(0xDB), 128);  // █
  EXPECT_EQ(lit(' '), 0);
  EXPECT_GT(lit('A'), 10);
  EXPECT_NE(font.glyph_for(U'A'), font.glyph_for(U'B'));
}

TEST(ConsoleFont, ChosenFontThatCannotBeReadIsAnError) {
  EXPECT_THROW(load_console_font("/nonexistent/font.psf"), UnusableSetting);
}

TEST(ConsoleFont, ChosenFontFileIsReadAndAFifoRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cplane-font-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const Bytes font_bytes = psf2(4, 9, 14, {});
  const std::filesystem::path file = dir / "font.psf";
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(font_bytes.data(), 1, font_bytes.size(), out);
  std::fclose(out);
  const BitmapFont font = load_console_font(file);
  EXPECT_EQ(font.width(), 9);
  EXPECT_EQ(font.height(), 14);
  const std::filesystem::path fifo = dir / "fifo.psf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(load_console_font(fifo), UnusableSetting);  // at once, not waiting for a writer
  std::filesystem::remove_all(dir);
}

TEST(Cp437, EveryCodeHasItsOwnCharacter) {
  for (int code = 1; code < 256; ++code) EXPECT_EQ(cp437_from_unicode(cp437_to_unicode[size_t(code)]), code) << code;
  const struct {
    uint8_t code;
    char32_t character;
  } known[] = {{0x01, U'\u263A'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0x7F, U'\u2302'}};
  for (auto k : known) EXPECT_EQ(cp437_to_unicode[k.code], k.character) << int(k.code);
  EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not on the PC
}

}  // namespace
