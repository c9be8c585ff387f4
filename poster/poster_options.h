// The poster tool's command line:
//   cplane-poster [--size WxH] [--out FILE] PRINT.png
//   cplane-poster --film N [--size WxH] [--frames A-B] --out DIR PRINT.png
// Options may also be written --size=WxH. Every error is one line.
#pragma once

#include <string>

struct PosterOptions {
  int width = 0, height = 0;  // 0 x 0: the default size
  std::string out;            // "": the next free poster-NNN.png here (a film needs it)
  int film_frames = 0;        // 0: a poster
  int first_frame = 0, last_frame = 0;  // the slice of the film, from 1; 0, 0: the whole film
  std::string print;
  bool help = false, version = false;
};

inline constexpr int most_film_frames = 100000;

// W x H, each 1 to poster_size_limit, written as decimal digits.
bool parse_size(const std::string& text, int& width, int& height);
// A-B with 1 <= A <= B, decimal digits.
bool parse_frames(const std::string& text, int& first, int& last);
bool parse_poster_options(int argc, const char* const* argv, PosterOptions& options, std::string& error);

extern const char poster_usage[];
