/*
 * Reads typed values in two stages: type_line collects one edited line from the keyboard, then a
 * reader converts values from the front of the buffered text. Each read runs next_answer, a
 * convert function and take in that order. next_answer finds the start of the value, the converter
 * reports how many characters it used, and take moves at_ past them or drops the line. The three
 * readers share one buffer, so what one leaves is the start of the next.
 */
#include "pc/formatted_input.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"

namespace {

constexpr int key_backspace = 8, key_tab = 9, key_enter = 13, key_delete = 127;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t digits_from(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// The length of the decimal number at the start of text, or 0.
size_t decimal_number_length(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t whole = digits_from(text, at);
  at += whole;
  size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    fraction = digits_from(text, at + 1);
    // The point counts once there is a digit on either side: "5." has length 2 and "-.5" has
    // length 3, but "." alone gives 0.
    if (whole + fraction > 0) at += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const size_t exponent_digits = digits_from(text, exponent);
    // An exponent without digits is left out: "2e+" has length 1, and "e+" stays for the next
    // read.
    if (exponent_digits > 0) at = exponent + exponent_digits;
  }
  return at;
}

}  // namespace

std::string type_line(Keyboard& keyboard, Console& console) {
  std::string line;
  std::vector<int> echo_widths;  // columns each kept key's echo took
  while (true) {
    const int key = keyboard.read_key();
    if (key == 0) {
      keyboard.read_key();  // the code of an extended key: ignored
    } else if (key == key_enter) {
      console.write("\n");
      return line;
    } else if (key == key_backspace) {
      if (line.empty()) continue;
      // A Tab typed at column 3 took five columns, so it needs five erasures. The widths stay in
      // step with line, one for each character.
      for (int i = 0; i < echo_widths.back(); ++i) console.write("\b \b");
      line.pop_back();
      echo_widths.pop_back();
    } else if ((key == key_tab || (key >= ' ' && key != key_delete)) && line.size() < max_line_length) {
      const char c = static_cast<char>(key);
      const int before = console.cursor_col();
      console.write(std::string_view(&c, 1));
      const int after = console.cursor_col();
      line.push_back(c);
      // A key that wrapped leaves the cursor at a smaller column, which would give a negative
      // width, so it counts as 1.
      echo_widths.push_back(after > before ? after - before : 1);
    }
  }
}

FormattedInput::FormattedInput(Keyboard& keyboard, Console& console) : keyboard_(keyboard), console_(console) {}

std::string_view FormattedInput::next_answer() {
  while (true) {
    while (at_ < typed_.size() && (is_blank(typed_[at_]) || typed_[at_] == '\n')) ++at_;
    if (at_ < typed_.size()) break;
    typed_ = type_line(keyboard_, console_) + '\n';
    at_ = 0;
  }
  // There is a line end to find because typed_ gets one after every typed line. The view points
  // into typed_, so it must be used before another line is typed.
  const size_t line_end = typed_.find('\n', at_);
  return std::string_view(typed_).substr(at_, line_end - at_);
}

bool FormattedInput::take(size_t converted) {
  if (converted == 0) {
    // This may leave at_ at the end of typed_, which makes the next read ask for a new line.
    at_ = typed_.find('\n', at_) + 1;
    return false;
  }
  at_ += converted;
  return true;
}

bool FormattedInput::read_int16(int16_t& value) { return take(convert_int16(next_answer(), value)); }

bool FormattedInput::read_real(float& value) { return take(convert_real(next_answer(), value)); }

bool FormattedInput::read_word(std::string& word) { return take(convert_word(next_answer(), word)); }

size_t convert_int16(std::string_view answer, int16_t& value) {
  size_t at = 0;
  const bool negative = !answer.empty() && answer[0] == '-';
  if (!answer.empty() && (answer[0] == '+' || answer[0] == '-')) ++at;
  if (digits_from(answer, at) == 0) return 0;
  constexpr long limit = 32768;  // beyond it, only the sign matters
  long magnitude = 0;
  for (; at < answer.size() && is_digit(answer[at]); ++at) {
    // Limiting at each digit keeps long input from overflowing: 99999 stops at 32768, and so does
    // whatever follows. The clamp below then gives 32767, or -32768 after a minus.
    magnitude = std::min(limit, magnitude * 10 + (answer[at] - '0'));
  }
  const long signed_value = negative ? -magnitude : magnitude;
  value = static_cast<int16_t>(std::clamp(signed_value, -32768L, 32767L));
  return at;
}

size_t convert_real(std::string_view answer, float& value) {
  const size_t length = decimal_number_length(answer);
  if (length == 0) return 0;
  // strtof needs a terminated string, and would read further than the measured length: from "0x1A"
  // only "0" is passed on.
  const std::string number(answer.substr(0, length));
  float converted = std::strtof(number.c_str(), nullptr);
  if (std::isinf(converted)) converted = std::copysign(FLT_MAX, converted);
  value = converted;
  return length;
}

size_t convert_word(std::string_view answer, std::string& word) {
  size_t end = 0;
  while (end < answer.size() && !is_blank(answer[end])) ++end;
  if (end == 0) return 0;
  word.assign(answer.substr(0, end));
  return end;
}
