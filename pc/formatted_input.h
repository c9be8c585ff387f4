// Formatted console input, as C's scanf reads a line-buffered console. Answers
// are typed as lines on the keyboard, with echo on the console and Backspace
// editing; a typed line waits in the input buffer until it has been read. Each
// read skips blanks, tabs and line ends (typing a new line whenever nothing
// else is left) and converts one value from there:
//   - converted: the value is stored and the rest of its line stays for the
//     next read, which takes it without waiting (several answers on one line);
//   - not converted: the variable keeps its value, false is returned and the
//     rest of that line is discarded.
// Keys read with read_key never see text already typed into the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Keyboard;
class Console;

inline constexpr size_t max_line_length = 4095;

// Types one line: printable keys (and Tab) are echoed and kept, Backspace (8)
// erases the last one and its echo, Enter (13) ends the line (echoed as "\n");
// extended keys and other control keys are ignored, and so is every key after
// max_line_length characters until Enter.
std::string type_line(Keyboard& keyboard, Console& console);

class FormattedInput {
 public:
  FormattedInput(Keyboard& keyboard, Console& console);

  bool read_int16(int16_t& value);
  bool read_real(float& value);
  bool read_word(std::string& word);

  // The typed text not read yet (each typed line ends in "\n").
  std::string_view unread() const { return std::string_view(typed_).substr(at_); }

 private:
  // The rest of the line from the next character that is not a blank, a tab or
  // a line end, typing lines until there is one.
  std::string_view next_answer();
  // Takes the `converted` characters of the answer, or on 0 discards the rest
  // of its line; returns whether any were converted.
  bool take(size_t converted);

  Keyboard& keyboard_;
  Console& console_;
  std::string typed_;  // typed lines, each ending in "\n"
  size_t at_ = 0;      // the next character to read
};

// Conversions from the start of an answer (no leading blanks); each returns the
// number of characters converted, 0 when the answer does not begin with a value.
// "%d": optional sign and decimal digits; beyond 16 bits, -32768 or 32767.
size_t convert_int16(std::string_view answer, int16_t& value);
// "%f": optional sign, digits with an optional point and fraction (at least one
// digit), optional exponent; correctly rounded to float; beyond the float range
// the largest finite float of that sign. "inf", "nan" and hex are not numbers.
size_t convert_real(std::string_view answer, float& value);
// "%s": the first run of characters other than blanks and tabs.
size_t convert_word(std::string_view answer, std::string& word);
