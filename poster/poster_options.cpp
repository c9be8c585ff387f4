/*
 * Parses the command line in two stages. The loop takes options and the print's name in any order,
 * checking each value by itself; the rules that link options wait until all arguments are read.
 * Every refusal goes through fail, which sets the error text and returns false, and options may by
 * then be partly filled.
 */
#include "poster/poster_options.h"

#include <string_view>

#include "poster/poster_view.h"

namespace {

// A positive decimal number of at most `most`, digits only.
bool whole_number(std::string_view text, int most, int& value) {
  // Nine digits at most keep number within a 32-bit long, so the sum below can't overflow. Leading
  // zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > most) return false;
  value = static_cast<int>(number);
  return true;
}

// Splits at the first mark only: "1x2x3" gives "1" and "2x3", and whole_number then refuses the
// second. The views point into text, which must outlive them.
bool split_at(const std::string& text, char mark, std::string_view& left, std::string_view& right) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) return false;
  left = std::string_view(text).substr(0, at);
  right = std::string_view(text).substr(at + 1);
  return true;
}

bool fail(std::string& error, std::string reason) {
  error = std::move(reason);
  return false;
}

}  // namespace

const char poster_usage[] =
    "usage: cplane-poster [--size WxH] [--out FILE] PRINT.png\n"
    "       cplane-poster --film N [--size WxH] [--frames A-B] --out DIR PRINT.png\n"
    "Draws the view of a screen print of cplane or cplane-sw at another size (default four times\n"
    "the mode's, into the next free poster-NNN.png), or a film of N frames zooming from the whole\n"
    "plane to it (default the mode's size) into the new folder DIR. Sizes are 1 to 32767 each way.\n";

bool parse_size(const std::string& text, int& width, int& height) {
  std::string_view w, h;
  return split_at(text, 'x', w, h) && whole_number(w, poster_size_limit, width) &&
         whole_number(h, poster_size_limit, height);
}

bool parse_frames(const std::string& text, int& first, int& last) {
  std::string_view a, b;
  return split_at(text, '-', a, b) && whole_number(a, most_film_frames, first) &&
         whole_number(b, most_film_frames, last) && first <= last;
}

bool parse_poster_options(int argc, const char* const* argv, PosterOptions& options, std::string& error) {
  std::string frames;
  bool frames_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // A lone "--" or an argument with a single dash falls through and is taken as the print's
    // name.
    if (arg.size() > 2 && arg.starts_with("--")) {
      std::string value;
      // Both spellings end up as a name in arg and a value: "--size=800x600" is cut at the first
      // equals sign, while "--size" takes the next argument whatever it looks like.
      if (const size_t equals = arg.find('='); equals != std::string::npos) {
        value = arg.substr(equals + 1);
        arg.resize(equals);
      } else if (arg == "--size" || arg == "--out" || arg == "--film" || arg == "--frames") {
        if (i + 1 >= argc) return fail(error, arg + " needs a value");
        value = argv[++i];
      } else {
        return fail(error, "unknown option " + arg);
      }
      if (arg == "--size") {
        if (!parse_size(value, options.width, options.height))
          return fail(error, "the size \"" + value + "\" is not WxH with each side 1 to " +
                                 std::to_string(poster_size_limit));
      } else if (arg == "--out") {
        if (value.empty()) return fail(error, "--out needs a name");
        options.out = value;
      } else if (arg == "--film") {
        if (!whole_number(value, most_film_frames, options.film_frames))
          return fail(error, "the film's frames \"" + value + "\" are not a number from 1 to " +
                                 std::to_string(most_film_frames));
      } else if (arg == "--frames") {
        // Kept as text because --film may come later, and the range can't be checked without its
        // count.
        frames = value;
        frames_given = true;
      } else {
        return fail(error, "unknown option " + arg);
      }
      continue;
    }
    if (!options.print.empty()) return fail(error, "one print at a time: \"" + arg + "\" is one too many");
    options.print = arg;
  }
  // Help and version need no print, so the checks below are skipped; a bad option met in the loop
  // has still failed by now.
  if (options.help || options.version) return true;
  if (options.print.empty()) return fail(error, "no print given");
  // whole_number refuses 0, so an accepted --film is at least 1 and 0 means none was given.
  if (frames_given && options.film_frames == 0) return fail(error, "--frames belongs to a film (--film N)");
  if (options.film_frames > 0 && options.out.empty()) return fail(error, "a film needs --out DIR, a new folder");
  if (frames_given) {
    // parse_frames checks only the general limit and the order, so the film's own count is
    // compared here: with --film 100, 20-40 passes and 90-120 is refused.
    if (!parse_frames(frames, options.first_frame, options.last_frame) || options.last_frame > options.film_frames)
      return fail(error, "the frames \"" + frames + "\" are not A-B with 1 <= A <= B <= " +
                             std::to_string(options.film_frames));
  }
  return true;
}
