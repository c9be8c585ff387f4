/*
 * Wraps a message into rows for the terminal. Unshowable bytes are dropped first, so that they
 * take no room in a row; then each pass takes as many characters as fit, steps back to a blank if
 * a word would be cut, and skips the blanks before the next row.
 */
#include "pc/terminal/message_rows.h"

#include <algorithm>

namespace {

// UTF-8 continuation bytes are 10xxxxxx: in C3 A9 only C3 starts a character.
bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The characters of `line` that can be shown: no C0 controls, no DEL.
std::string shown_characters(std::string_view line) {
  std::string shown;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) shown += c;
  }
  return shown;
}

}  // namespace

std::vector<std::string> message_rows(std::string_view line, int columns, int most_rows) {
  const std::string text = shown_characters(line);
  // At least 1, so that every pass moves on even with no columns.
  const int width = std::max(columns - 1, 1);
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size() && static_cast<int>(rows.size()) < most_rows) {
    // The byte after `width` characters from `at`, or the end.
    size_t end = at;
    int characters = 0;
    while (end < text.size() && characters < width) {
      ++end;
      while (end < text.size() && !starts_character(text[end])) ++end;
      ++characters;
    }
    size_t next = end;
    // With 8 characters a row, "hello big world" stops inside "big" and goes back to the blank at
    // 5.
    if (end < text.size() && text[end] != ' ') {
      const size_t blank = text.rfind(' ', end - 1);
      if (blank != std::string::npos && blank > at) {
        end = blank;
        next = blank;
      }
    }
    while (end > at && text[end - 1] == ' ') --end;
    rows.push_back(text.substr(at, end - at));
    at = next;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return rows;
}
