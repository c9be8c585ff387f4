// Escape-sequence decoder: any byte stream, split into pieces anywhere, decodes
// to the same keys as when fed whole; every key is an ordinary character
// (1 to 255) or an extended key (low byte 0); no byte makes more than one key.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pc/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece length of the second feeding.
  const size_t piece = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::deque<KeyWord> whole, pieces;
  KeyDecoder a, b;
  a.feed(bytes, whole);
  a.flush(whole);
  for (size_t at = 0; at < bytes.size(); at += piece) b.feed(bytes.substr(at, piece), pieces);
  b.flush(pieces);
  FUZZ_CHECK(!a.pending() && !b.pending());
  FUZZ_CHECK(whole == pieces);
  FUZZ_CHECK(whole.size() <= bytes.size());
  for (KeyWord k : whole) FUZZ_CHECK((k & 0xFF) == 0 || (k >> 8) == 0);

  const int code = extended_code_of_sequence(bytes);
  FUZZ_CHECK(code >= -1 && code <= 255);
  return 0;
}
