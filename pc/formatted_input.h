// Formatted console input: answers are typed as lines on the keyboard, with echo
// on the console and Backspace editing. Each read takes one answer: blank lines
// and leading blanks and tabs are skipped, the value is converted from the start
// of the answer, and the rest of that line is discarded whether or not the
// conversion succeeded. When the answer does not begin with a value of the kind
// asked, the variable keeps its value and false is returned.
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
// Types lines until one holds more than blanks and tabs; returns it from its
// first other character.
std::string type_answer(Keyboard& keyboard, Console& console);

// Conversions from the start of an answer (no leading blanks).
// "%d": optional sign and decimal digits; beyond 16 bits, -32768 or 32767.
bool convert_int16(std::string_view answer, int16_t& value);
// "%f": optional sign, digits with an optional point and fraction (at least one
// digit), optional exponent; correctly rounded to float; beyond the float range
// the largest finite float of that sign. "inf", "nan" and hex are not numbers.
bool convert_real(std::string_view answer, float& value);
// "%s": the first run of characters other than blanks and tabs.
bool convert_word(std::string_view answer, std::string& word);
