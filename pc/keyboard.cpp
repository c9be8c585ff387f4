#include "pc/keyboard.h"

#include <algorithm>

#include "pc/pc.h"
#include "pc/user_message.h"

namespace {
constexpr KeyWord print_screen_key = extended_key(print_screen_code);
}

Keyboard::Keyboard(Pc& pc) : pc_(pc) {}

int Keyboard::read_key() {
  if (pending_code_ >= 0) {
    const int code = pending_code_;
    pending_code_ = -1;
    return code;
  }
  while (buffer_.empty()) fetch(true);
  const KeyWord key = buffer_.front();
  buffer_.pop_front();
  const int low = key & 0xFF;
  if (low == 0) pending_code_ = key >> 8;
  return low;
}

bool Keyboard::key_waiting() {
  pc_.update_status();
  pc_.presentation().refresh(pc_.monitor(), false);
  fetch(false);
  return pending_code_ >= 0 || !buffer_.empty();
}

void Keyboard::fetch(bool wait) {
  if (wait) {
    pc_.update_status();
    pc_.presentation().refresh(pc_.monitor(), true);
  }
  const bool more = pc_.presentation().fetch_keys(buffer_, wait);
  take_clicks();
  take_print_screens();
  if (wait && !more && buffer_.empty()) {
    throw ProgramExit{2, message_line("input ended while waiting for a key")};
  }
}

// A click stands for the keys the program's pointer hook gives for it, typed
// after the keys already buffered.
void Keyboard::take_clicks() {
  std::vector<PointerClick> clicks;
  pc_.presentation().fetch_clicks(clicks);
  const auto& pointer = pc_.hooks().pointer;
  if (!pointer) return;
  for (const PointerClick& click : clicks) pointer(click, buffer_);
}

// The print-screen key is the PC's own: each one prints the screen as it stands
// and is taken out of the buffer.
void Keyboard::take_print_screens() {
  const auto prints = std::count(buffer_.begin(), buffer_.end(), print_screen_key);
  if (prints == 0) return;
  std::erase(buffer_, print_screen_key);
  for (long i = 0; i < prints; ++i) pc_.print_screen();
}
