/*
 * Encodes small indexed pictures in memory with encode_indexed_png and reads the bytes back with
 * libpng, so that pixels, palette and text are compared as another reader would see them. read_png
 * does the decoding: it checks the signature, feeds the rest to libpng through read_bytes and
 * returns an empty ReadBack on an error. The last test takes the failure path, where the result
 * must be false, the output empty and the reason in the error string.
 */
#include "pc/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {

struct Chunk {
  std::string key, text;
  // True for a chunk of international text (UTF-8), false for a plain Latin-1 one.
  bool international;
  friend bool operator==(const Chunk&, const Chunk&) = default;
};

struct ReadBack {
  int width = 0, height = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;
  std::vector<Chunk> chunks;
};

struct Reading {
  const std::string* png;
  // Starts behind the 8 signature bytes, which read_png checks itself and reports to libpng with
  // png_set_sig_bytes. The two numbers must agree.
  size_t at = 8;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  // png_error does not return: it jumps back to the setjmp in read_png, so the copy below never
  // runs past the end of the string.
  if (reading->at + length > reading->png->size()) png_error(png, "past the end");
  std::memcpy(out, reading->png->data() + reading->at, length);
  reading->at += length;
}

ReadBack read_png(const std::string& bytes) {
  ReadBack back;
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return back;
  Reading reading{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in any later libpng call comes back here. A fresh ReadBack is returned, not the
  // half-filled one, so a broken PNG is seen as width 0.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return ReadBack{};
  }
  png_set_read_fn(png, &reading, read_bytes);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  back.width = static_cast<int>(png_get_image_width(png, info));
  back.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) back.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  // One byte a pixel, as libpng delivers rows at a bit depth of 8.
  back.pixels.resize(static_cast<size_t>(back.width) * back.height);
  for (int y = 0; y < back.height; ++y) png_read_row(png, back.pixels.data() + static_cast<size_t>(y) * back.width, nullptr);
  png_textp texts = nullptr;
  const int text_count = png_get_text(png, info, &texts, nullptr);
  // libpng keeps the length of an international text in itxt_length and leaves that 0 for a plain
  // one, so the one that is not 0 is used.
  for (int i = 0; i < text_count; ++i)
    back.chunks.push_back({texts[i].key, std::string(texts[i].text, texts[i].itxt_length ? texts[i].itxt_length : texts[i].text_length),
                           texts[i].compression == PNG_ITXT_COMPRESSION_NONE});
  png_destroy_read_struct(&png, &info, nullptr);
  return back;
}

// The pixels use only indices 0 to 3, but all 256 palette entries are different: entry 3 is (3,
// 252, 7). A shifted or wrongly cut palette therefore shows.
IndexedFrame small_picture() {
  IndexedFrame picture;
  picture.width = 5;
  picture.height = 3;
  for (int i = 0; i < 15; ++i) picture.pixels.push_back(static_cast<uint8_t>(i % 4));
  for (int i = 0; i < 256; ++i) picture.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
  return picture;
}

TEST(PngWriter, PixelsAndTheFirstColoursOfThePalette) {
  const IndexedFrame picture = small_picture();
  for (int colours : {0, 4, 16}) {
    PngOptions options;
    options.colours = colours;
    std::string png, error;
    ASSERT_TRUE(encode_indexed_png(picture, options, png, error)) << error;
    const ReadBack back = read_png(png);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, picture.pixels);
    // 0: up to the highest index used (3)
    ASSERT_EQ(back.palette.size(), size_t(colours == 0 ? 4 : colours));
    for (size_t i = 0; i < back.palette.size(); ++i) EXPECT_EQ(back.palette[i], picture.palette[i]) << i;
    EXPECT_TRUE(back.chunks.empty());
  }
}

TEST(PngWriter, TextChunksLatin1AsTextOtherUtf8AsInternationalText) {
  // The last five keys break PNG's rules for keywords: empty, a leading blank, two blanks in a
  // row, 80 characters where 79 is the limit, and a letter outside ASCII. Such pairs are left out
  // and the picture is still written. The literals are split before 480 because a hex escape would
  // take in the digits after it.
  const PngTextPairs pairs = {
      {"Software", "cplane"},
      {"Description", "cplane \xC2\xB7 VGA 640\xC3\x97" "480"},          // · and ×: Latin-1
      {"Title", "Mandelbrot \xE2\x80\x93 Julia"},                           // an en dash: not Latin-1
      {"Comment", "not UTF-8: \xFF\xFE"},                                   // bytes as they are
      {"CPLANE_KEYS", "F7 F1 \"0\\n\" End"},
      {"", "no key"},
      {" Leading", "bad key"},
      {"Double  space", "bad key"},
      {std::string(80, 'k'), "key too long"},
      {"Caf\xC3\xA9", "key not ASCII"},
  };
  PngOptions options;
  options.text = &pairs;
  std::string png, error;
  ASSERT_TRUE(encode_indexed_png(small_picture(), options, png, error)) << error;
  const ReadBack back = read_png(png);
  const std::vector<Chunk> expected = {
      {"Software", "cplane", false},
      {"Description", "cplane \xB7 VGA 640\xD7" "480", false},
      {"Title", "Mandelbrot \xE2\x80\x93 Julia", true},
      {"Comment", "not UTF-8: \xFF\xFE", false},
      {"CPLANE_KEYS", "F7 F1 \"0\\n\" End", false},
  };
  EXPECT_EQ(back.chunks, expected);
  EXPECT_EQ(back.pixels, small_picture().pixels);  // the text changes no pixel
}

TEST(PngWriter, FailuresGiveLibpngsReasonAndNothingOnStandardError) {
  IndexedFrame too_wide;  // beyond libpng's width limit
  too_wide.width = 2'000'000;
  too_wide.height = 1;
  too_wide.pixels.assign(2'000'000, 0);
  const struct {
    const char* what;
    IndexedFrame picture;
    int colours;
    const char* error;
  } cases[] = {
      {"empty", IndexedFrame{}, 2, "no picture to write"},
      {"too many colours", small_picture(), 257, "more than 256 colours"},
      {"too wide", too_wide, 2, "Invalid IHDR data"},
  };
  for (const auto& c : cases) {
    PngOptions options;
    options.colours = c.colours;
    // Old content in the output shows that a failure empties it.
    std::string png = "stale", error;
    // libpng's default handlers print warnings and errors to standard error, so an empty capture
    // means that its messages were kept from there.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(encode_indexed_png(c.picture, options, png, error)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_TRUE(png.empty()) << c.what;
  }
}

}  // namespace
