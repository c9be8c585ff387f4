#include "pc/keyboard.h"

#include <algorithm>
#include <utility>

#include "pc/presentation.h"
#include "pc/program_exit.h"
#include "pc/user_message.h"

namespace {
constexpr KeyWord print_screen_key = extended_key(print_screen_code);
}

Keyboard::Keyboard(Presentation& presentation, KeyboardLinks links)
    : presentation_(presentation), links_(std::move(links)) {}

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
  links_.show(false);
  fetch(false);
  return pending_code_ >= 0 || !buffer_.empty();
}

void Keyboard::fetch(bool wait) {
  if (wait) links_.show(true);
  const bool more = presentation_.fetch_keys(buffer_, wait);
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
  presentation_.fetch_clicks(clicks);
  for (const PointerClick& click : clicks) links_.click(click, buffer_);
}

// The print-screen key is the PC's own: each one prints the screen as it stands
// and is taken out of the buffer.
void Keyboard::take_print_screens() {
  const auto prints = std::count(buffer_.begin(), buffer_.end(), print_screen_key);
  if (prints == 0) return;
  std::erase(buffer_, print_screen_key);
  for (long i = 0; i < prints; ++i) links_.print_screen();
}
