// The keys the key decoder makes of terminal bytes, for a terminal whose erase
// character is DEL, as the terminal presentation sets it up.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "pc/key_decoder.h"

inline std::deque<KeyWord> decoded_keys(std::string_view bytes) {
  KeyDecoder decoder(std::string("\x7f"));
  std::deque<KeyWord> keys;
  decoder.feed(bytes, keys);
  decoder.flush(keys);
  return keys;
}
