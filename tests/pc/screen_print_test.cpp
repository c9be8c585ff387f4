#include "pc/screen_print.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pc/platform.h"
#include "pc/none/headless_session.h"

namespace {

namespace fs = std::filesystem;

struct ReadImage {
  int width = 0, height = 0, bit_depth = 0, colour_type = 0;
  std::vector<uint8_t> indices;
  std::vector<Rgb> palette;
};

ReadImage read_png(const fs::path& path) {
  ReadImage image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);
    return ReadImage{};
  }
  png_init_io(reader, file);
  png_read_info(reader, info);
  image.width = static_cast<int>(png_get_image_width(reader, info));
  image.height = static_cast<int>(png_get_image_height(reader, info));
  image.bit_depth = png_get_bit_depth(reader, info);
  image.colour_type = png_get_color_type(reader, info);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(reader, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  image.indices.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) png_read_row(reader, image.indices.data() + static_cast<size_t>(y) * image.width, nullptr);
  png_destroy_read_struct(&reader, &info, nullptr);
  std::fclose(file);
  return image;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ScreenPrints : testing::Test {
  fs::path dir;
  void SetUp() override {
    char name[] = "/tmp/cplane-prints-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
};

const std::string f12("\0\x86", 2);

// Draws a diagonal in colours 0..15 (entry 5 remapped in mode 18), then waits
// for keys until 'q'.
void draw_then_wait(int mode) {
  set_video_mode(static_cast<int16_t>(mode));
  remap_palette(5, 0x00102030);
  for (int16_t i = 0; i < 40; ++i) {
    set_colour(i % 16);
    set_pixel(i, i);
  }
  while (read_key() != 'q') {
  }
}

TEST_F(ScreenPrints, GraphicsPrintHoldsIndicesAndShownColours) {
  HeadlessSession session(f12 + "q", {dir});
  EXPECT_EQ(session.run([](int, char**) { draw_then_wait(18); }), 0);
  const ReadImage image = read_png(dir / "screen-001.png");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.bit_depth, 8);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(image.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(image.palette[i], session.pc().video.shown_colour(i)) << i;
  EXPECT_EQ(image.palette[5], (Rgb{194, 130, 65}));  // 6-bit 48, 32, 16
  for (int i = 0; i < 40; ++i) EXPECT_EQ(image.indices[static_cast<size_t>(i) * 640 + i], i % 16) << i;
  EXPECT_EQ(image.indices[1], 0);
}

TEST_F(ScreenPrints, CgaPrintHasFourColoursAndPrintsCount) {
  HeadlessSession session(f12 + "x" + f12 + "q", {dir});
  session.run([](int, char**) {
    set_video_mode(4);
    select_cga_palette(2);
    set_colour(2);
    set_pixel(3, 0);
    while (read_key() != 'q') {
    }
  });
  EXPECT_EQ(session.pc().screen_prints_written(), 2);
  const ReadImage image = read_png(dir / "screen-002.png");
  ASSERT_EQ(image.width, 320);
  const std::vector<Rgb> expected = {{0, 0, 0}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}};
  EXPECT_EQ(image.palette, expected);
  EXPECT_EQ(image.indices[3], 2);
  EXPECT_TRUE(fs::exists(dir / "screen-001.png"));
}

TEST_F(ScreenPrints, HerculesPrintIsTheDecodedFrame) {
  HeadlessSession session(f12 + "q", {dir});
  session.run([](int, char**) {
    const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    write_port(0x3BF, 1);
    write_port(0x3B8, 0x0A);
    for (uint8_t i = 0; i < 12; ++i) {
      write_port(0x3B4, i);
      write_port(0x3B5, crtc[i]);
    }
    uint8_t* memory = display_memory_at(0xB000, 0);
    memory[0x2000 + 90] = 0x80;  // scan line 5, dot 0
    while (read_key() != 'q') {
    }
  });
  const ReadImage image = read_png(dir / "screen-001.png");
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 348);
  EXPECT_EQ(image.palette, (std::vector<Rgb>{{0, 0, 0}, {0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(image.indices[5 * 720], 1);
  EXPECT_EQ(std::count(image.indices.begin(), image.indices.end(), 1), 1);
}

TEST_F(ScreenPrints, TextPrintIsTheScreenWithoutTrailingBlanks) {
  HeadlessSession session(f12 + "q", {dir});
  session.run([](int, char**) {
    console_printf("\n\tSelect   \n");
    while (read_key() != 'q') {
    }
  });
  std::string expected = "\n        Select\n";
  for (int i = 2; i < 25; ++i) expected += "\n";
  EXPECT_EQ(read_file(dir / "screen-001.txt"), expected);
}

TEST_F(ScreenPrints, UnwritableDirectoryIsReportedAndTheProgramGoesOn) {
  HeadlessSession session(f12 + "q", {dir / "missing"});
  testing::internal::CaptureStderr();
  const int status = session.run([](int, char**) { draw_then_wait(16); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_NE(error.find((dir / "missing" / "screen-001.png").string()), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

TEST_F(ScreenPrints, PrintKeyNeverReachesTheProgram) {
  HeadlessSession session(f12 + "\x1b[24~" + "z", {dir});
  int16_t first = -1, second = -1;
  static int16_t* keys[2];
  keys[0] = &first;
  keys[1] = &second;
  session.run([](int, char**) {
    *keys[0] = read_key();
    *keys[1] = read_key();
  });
  EXPECT_EQ(first, 'z');
  EXPECT_EQ(second, -1);  // input ended before a second key
  EXPECT_EQ(session.pc().screen_prints_written(), 2);
}

}  // namespace
