/*
 * Checks how the poster's command line is read, from the small parsers up to the whole argument
 * list. Size and frame-slice texts go straight to their parsers, and the numbers are compared only
 * where the text is accepted. Whole command lines go through a helper that builds an argv, and
 * must either fill a PosterOptions or leave an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "poster/poster_options.h"

namespace {

struct SizeCase {
  const char* text;
  bool valid;
  int width, height;
};

TEST(PosterSize, TakesDecimalSidesFromOneToTheLimit) {
  // 32767, the largest int16_t, is the last side allowed, so 32768 fails on either side;
  // 99999999999 does not even fit a 32-bit int and must be refused, not wrapped.
  const SizeCase cases[] = {
      {"640x480", true, 640, 480},     {"1x1", true, 1, 1},          {"32767x32767", true, 32767, 32767},
      {"0x480", false, 0, 0},          {"640x0", false, 0, 0},       {"-640x480", false, 0, 0},
      {"640x-480", false, 0, 0},       {"32768x10", false, 0, 0},    {"10x32768", false, 0, 0},
      {"99999999999x1", false, 0, 0},  {"640X480", false, 0, 0},     {"640x", false, 0, 0},
      {"x480", false, 0, 0},           {"640", false, 0, 0},         {"+640x480", false, 0, 0},
      {" 640x480", false, 0, 0},       {"640x480x2", false, 0, 0},   {"6.4x480", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const SizeCase& c : cases) {
    int width = 0, height = 0;
    EXPECT_EQ(parse_size(c.text, width, height), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(width, c.width) << c.text;
      EXPECT_EQ(height, c.height) << c.text;
    }
  }
}

TEST(PosterFrames, TakesASliceFromOneInOrder) {
  struct Case {
    const char* text;
    bool valid;
    int first, last;
  };
  // Both ends count, so 3-3 is a slice of one frame, while 1 alone has no end and is refused.
  const Case cases[] = {{"1-4", true, 1, 4}, {"3-3", true, 3, 3}, {"4-3", false, 0, 0}, {"0-3", false, 0, 0},
                        {"1-", false, 0, 0}, {"-3", false, 0, 0}, {"1--3", false, 0, 0}, {"1", false, 0, 0}};
  for (const Case& c : cases) {
    int first = 0, last = 0;
    EXPECT_EQ(parse_frames(c.text, first, last), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
  }
}

// The pointers in argv lead into args, this function's own copy, and are dead once it returns, so
// nothing left in options may still point there. No null closes argv, so the parser must stop at
// the count.
bool parse(std::vector<std::string> args, PosterOptions& options, std::string& error) {
  std::vector<const char*> argv{"cplane-poster"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return parse_poster_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(PosterOptions, ReadsEveryOptionInBothForms) {
  PosterOptions options;
  std::string error;
  // Here --film and --frames take their value from the next argument, --size and --out from after
  // an equals sign.
  ASSERT_TRUE(parse({"--film", "40", "--size=320x240", "--frames", "5-9", "--out=dir", "p.png"}, options, error))
      << error;
  EXPECT_EQ(options.film_frames, 40);
  EXPECT_EQ(options.width, 320);
  EXPECT_EQ(options.height, 240);
  EXPECT_EQ(options.first_frame, 5);
  EXPECT_EQ(options.last_frame, 9);
  EXPECT_EQ(options.out, "dir");
  EXPECT_EQ(options.print, "p.png");
}

TEST(PosterOptions, RefusesWhatCannotBeDone) {
  // Some of these fail only when options are taken together: 1-2 is a good slice, but there is no
  // film to cut it from, and 3-5 ends past a film of 4.
  const std::vector<std::vector<std::string>> cases = {
      {},                                                  // no print
      {"a.png", "b.png"},                                  // two prints
      {"--size"},                                          // no value
      {"--size", "0x10", "p.png"},                         // a side of 0
      {"--colour", "p.png"},                               // unknown
      {"--frames", "1-2", "p.png"},                        // a slice of no film
      {"--film", "4", "p.png"},                            // a film without a folder
      {"--film", "0", "--out", "d", "p.png"},              // no frames
      {"--film", "100001", "--out", "d", "p.png"},         // beyond the frames allowed
      {"--film", "4", "--frames", "3-5", "--out", "d", "p.png"},  // beyond the film
      {"--out=", "p.png"},                                 // an empty name
  };
  for (const auto& args : cases) {
    PosterOptions options;
    std::string error;
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    EXPECT_FALSE(parse(args, options, error)) << shown;
    EXPECT_FALSE(error.empty()) << shown;
    // The message must be a single line, without even a closing newline.
    EXPECT_EQ(error.find('\n'), std::string::npos) << shown;
  }
}

}  // namespace
