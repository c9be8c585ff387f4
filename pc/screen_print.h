// Screen prints: the screen as it stands, written to a new file. A graphics
// screen is an 8-bit indexed PNG at the mode's own resolution whose pixel values
// are the colour indices and whose palette holds the colours shown (Hercules:
// index 0 dark 000000, 1 lit FFFFFF, whatever the phosphor), with the text
// chunks given; the text screen is its 25 lines with trailing blanks removed,
// each ended by "\n".
//
// Prints are numbered screen-001, screen-002, ... (more digits past 999) after
// the highest screen-NNN.png or .txt in the directory when the first print is
// made (or the first that finds the directory). A print never replaces, follows
// or opens anything already there: a name taken meanwhile moves the print to the
// next number, and a failed print leaves no file (see pc/new_file.h). Each
// attempt uses up a number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pc/monitor_frame.h"
#include "pc/png_writer.h"

// The file name of print number `number` (from 1): screen-001.png, screen-1000.txt.
std::string screen_print_name(int64_t number, bool text);
// The number of a print's file name; 0 for any other name. Fewer than three
// digits or more than eighteen is another name.
int64_t screen_print_number(std::string_view name);

// The text screen's lines as a print shows them.
std::string text_screen_print(const MonitorFrame& frame);

struct PrintOutcome {
  bool written = false;
  std::filesystem::path path;  // the file written, or the one that could not be
  std::string reason;          // why not: the system's or libpng's words
};

class ScreenPrinter {
 public:
  explicit ScreenPrinter(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Writes what `frame` shows as the next print; `text` goes into a PNG's text
  // chunks (may be null).
  PrintOutcome print(const MonitorFrame& frame, const PngTextPairs* text);

 private:
  std::filesystem::path dir_;
  int64_t next_ = 1;
  bool scanned_ = false;  // the directory's names were looked at
};
