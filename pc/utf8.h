// Reads UTF-8 one character at a time, strictly: shortest forms only, no
// surrogates, nothing beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The character starting at data[at], `at` advanced past it; nothing for a
// malformed, overlong or truncated sequence, `at` then advanced past the bytes it spoiled.
inline std::optional<char32_t> decode_utf8(const uint8_t* data, size_t end, size_t& at) {
  const uint8_t lead = data[at++];
  const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) return std::nullopt;
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= end || (data[at] & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (data[at++] & 0x3F);
  }
  constexpr char32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (value < least[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

// As decode_utf8, with U+FFFD for what is not a character.
inline char32_t next_utf8(const uint8_t* data, size_t end, size_t& at) {
  return decode_utf8(data, end, at).value_or(U'\uFFFD');
}
