// CPLANE_KEYS notation: any text either parses or is refused with a position
// inside it; a parsed script hands over each of its keys once, then ends.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pc/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view notation(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptItem> items;
  try {
    items = parse_key_names(notation);
  } catch (const KeyScriptError& e) {
    FUZZ_CHECK(e.position >= 1 && e.position <= size);
    return 0;
  }
  size_t total = 0;
  for (const ScriptItem& item : items) total += item.keys.size();

  NamedKeyScript script(items);
  std::deque<KeyWord> keys;
  size_t taken = 0;
  // Alternate polls and waits, reading the buffer empty as the keyboard does.
  for (size_t step = 0; step < 2 * total + 4; ++step) {
    const bool more = script.fetch(keys, step % 2 == 1);
    taken += keys.size();
    keys.clear();
    if (!more) break;
  }
  FUZZ_CHECK(taken == total);
  FUZZ_CHECK(!script.fetch(keys, true) && keys.empty());
  return 0;
}
