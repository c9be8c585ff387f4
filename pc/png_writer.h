// Indexed PNG files made in memory: 8 bits per pixel, the palette, and text
// chunks. Natively libpng writes them (pc/png_writer.cpp), compressed by
// run-length matching (fast, and small for pictures of a few colours), for
// screen prints and the kitty graphics protocol; the browser build has the page
// write them instead (pc/web/web_png_writer.cpp), with the same checks and palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/indexed_frame.h"

// Key/value pairs for text chunks: a value that is UTF-8 with every character in
// Latin-1 goes into a tEXt chunk (as Latin-1), other UTF-8 into iTXt, bytes that
// are not UTF-8 into tEXt as they are. A value ends at a NUL. A key must be 1 to
// 79 printable ASCII characters without leading, trailing or double spaces;
// a pair with another key is left out.
using PngTextPairs = std::vector<std::pair<std::string, std::string>>;

struct PngOptions {
  int colours = 0;    // palette entries written (1 to 256); 0: up to the highest index used
  bool fast = false;  // the least compression, for a picture sent at once
  const PngTextPairs* text = nullptr;
};

// The palette entries the file of `picture` holds (options.colours, or up to
// the highest index used), or 0 with the reason in `error` when there is no
// picture to write or more than 256 entries.
int png_palette_size(const IndexedFrame& picture, const PngOptions& options, std::string& error);

// Sets `png` to the file's bytes. On failure (an empty picture, a bad palette
// size, no memory) returns false with libpng's reason in `error`; nothing is
// ever written to standard error.
bool encode_indexed_png(const IndexedFrame& picture, const PngOptions& options, std::string& png,
                        std::string& error);

// An indexed PNG made row by row, for pictures too large to hold at once.
// fill_row(y, row) puts the `width` indices of row y into `row`, for y = 0, 1,
// ... in order, and returns false to stop; the file's bytes go to write(bytes,
// length), which returns false when they cannot be written. Neither may throw.
struct PngRowStream {
  int width = 0, height = 0;
  std::array<Rgb, 256> palette{};
  int colours = 0;  // palette entries written, 1 to 256
  const PngTextPairs* text = nullptr;
  std::function<bool(int y, uint8_t* row)> fill_row;
  std::function<bool(const char* bytes, size_t length)> write;
};

// Writes the stream's file. On failure returns false with the reason in
// `error`: libpng's, "stopped" when fill_row stopped, "cannot write" when
// write failed (the caller knows why).
bool stream_indexed_png(const PngRowStream& stream, std::string& error);
