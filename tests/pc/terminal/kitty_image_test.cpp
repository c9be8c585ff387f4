/*
 * Checks the escape sequences that carry a frame as a PNG in the kitty graphics protocol. One test
 * takes the sequences apart, joins and decodes their Base64 payloads and compares the result with
 * png_of_frame. Another has libpng read that PNG and compares each pixel with the frame's palette
 * colour, so the two together cover the way from frame to terminal. The small decoder used for
 * this is separate from the encoder under test.
 */
#include "pc/terminal/kitty_image.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xFF\x00\xFE", 3), "/wD+"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text);
}

// Collects six bits a character and gives out a byte whenever eight are there. "Zg==" gives 25 and
// 32, twelve bits of value 1632; shifted right by four that is 102, 'f', and the four padding bits
// are dropped. The text may hold only Base64 digits before its padding.
std::string unbase64(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    group = group << 6 | static_cast<uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(group >> bits & 0xFF);
    }
  }
  return out;
}

// A frame with noise, so that its PNG needs several chunks.
IndexedFrame noisy_frame() {
  IndexedFrame frame;
  frame.width = 200;
  frame.height = 150;
  uint32_t seed = 1;
  for (int i = 0; i < frame.width * frame.height; ++i) {
    // Unsigned arithmetic wraps, so the fixed seed gives the same frame on each run. The index is
    // taken from bits 16 to 19 because the lowest bits of such a generator repeat after a few
    // steps.
    seed = seed * 1103515245 + 12345;
    frame.pixels.push_back(static_cast<uint8_t>(seed >> 16 & 15));
  }
  for (int i = 0; i < 16; ++i) frame.palette[i] = {static_cast<uint8_t>(i * 16), 0x55, 0xAA};
  return frame;
}

TEST(KittyImage, ChunksCarryTheWholePngAndOnlyTheFirstHasTheKeys) {
  const IndexedFrame frame = noisy_frame();
  std::string out;
  encode_kitty_image(frame, out);
  std::string payload;
  size_t at = 0;
  int chunks = 0;
  bool last_seen = false;
  while (at < out.size()) {
    // Each chunk must begin exactly where the one before ended; stray bytes between them fail
    // here.
    ASSERT_EQ(out.compare(at, 3, "\033_G"), 0);
    const size_t semicolon = out.find(';', at);
    const size_t end = out.find("\033\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string keys = out.substr(at + 3, semicolon - at - 3);
    const std::string data = out.substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(data.size(), 4096u);
    // Tested before last_seen is updated for this chunk, so it fails if anything follows the chunk
    // with m=0.
    EXPECT_FALSE(last_seen);
    if (chunks == 0) {
      EXPECT_EQ(keys, "a=T,f=100,i=1,p=1,q=2,C=1,m=1");
    } else {
      EXPECT_TRUE(keys == "m=1" || keys == "m=0") << keys;
    }
    last_seen = keys.ends_with("m=0");
    payload += data;
    at = end + 2;
    ++chunks;
  }
  EXPECT_TRUE(last_seen);
  // 30000 pixels of four noisy bits hardly compress below 15000 bytes, about 20000 Base64
  // characters, which takes several chunks of 4096.
  EXPECT_GT(chunks, 2);
  EXPECT_EQ(unbase64(payload), png_of_frame(frame));
}

TEST(KittyImage, ThePngHoldsTheIndicesAndTheColoursShown) {
  const IndexedFrame frame = noisy_frame();
  const std::string png = png_of_frame(frame);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 200u);
  EXPECT_EQ(image.height, 150u);
  // The format has to be set between the two read calls: PNG_IMAGE_SIZE and the final read both
  // depend on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (size_t i = 0; i < frame.pixels.size(); ++i) {
    const Rgb expected = frame.palette[frame.pixels[i]];
    ASSERT_EQ((Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), expected) << "pixel " << i;
  }
}

}  // namespace
