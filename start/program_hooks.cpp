#include "start/program_hooks.h"

#include <cstdint>
#include <vector>

#include "control/pointing.h"
#include "control/view_readout.h"
#include "start/print_view_text.h"

namespace {

constexpr KeyWord enter_key = 13;

// The buffered keys as the program will read them (an extended key as 0 then
// its code), without the print-screen keys, which the PC takes for itself.
std::vector<uint8_t> as_read(const std::deque<KeyWord>& keys) {
  std::vector<uint8_t> bytes;
  for (const KeyWord key : keys) {
    if (key == extended_key(print_screen_code)) continue;
    bytes.push_back(static_cast<uint8_t>(key & 0xFF));
    if ((key & 0xFF) == 0) bytes.push_back(static_cast<uint8_t>(key >> 8));
  }
  return bytes;
}

// A wheel step types what a user zooming there would: the cross-hair to the
// point, End, and the new range as its answer, in the shortest form that
// reads back as that value, then Enter.
void zoom(const PointerClick& step, std::deque<KeyWord>& keys) {
  const auto zoom = keys_for_zoom(as_read(keys), step.x, step.y, step.wheel == WheelStep::up);
  if (!zoom) return;
  for (const uint8_t code : zoom->codes) keys.push_back(extended_key(code));
  for (const char c : typed_real(zoom->range)) keys.push_back(static_cast<uint8_t>(c));
  keys.push_back(enter_key);
}

void point(const PointerClick& click, std::deque<KeyWord>& keys) {
  if (click.wheel != WheelStep::none) return zoom(click, keys);
  for (const uint8_t code : keys_for_click(as_read(keys), click.x, click.y, click.take))
    keys.push_back(extended_key(code));
}

}  // namespace

PcHooks program_hooks() {
  PcHooks hooks;
  hooks.status = view_readout;
  hooks.pointer = point;
  hooks.print_text = print_view_text;
  return hooks;
}
