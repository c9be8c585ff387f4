// Reads UTF-8 one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// The character starting at data[at], `at` advanced past it; a malformed or
// truncated sequence gives U+FFFD and advances past the bytes it spoiled.
inline char32_t next_utf8(const uint8_t* data, size_t end, size_t& at) {
  uint8_t lead = data[at++];
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) return U'\uFFFD';
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= end || (data[at] & 0xC0) != 0x80) return U'\uFFFD';
    value = value << 6 | (data[at++] & 0x3F);
  }
  return value;
}
