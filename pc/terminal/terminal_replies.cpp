/*
 * A state machine fed one byte at a time, with the sequence read so far in held_ as its state:
 * empty, ESC alone, or ESC with '[' or '_' and what follows. A completed reply goes to last_,
 * where the next one overwrites it, while bytes that turn out to be keys move to typed_ in order.
 */
#include "pc/terminal/terminal_replies.h"

namespace {

constexpr uint8_t esc = 0x1B;
// A kitty answer is short; anything longer is not one.
constexpr size_t longest_string_reply = 256;

bool is_parameter_byte(uint8_t b) { return (b >= '0' && b <= '9') || b == ';' || b == '?'; }

}  // namespace

void TerminalReplyScanner::give_up() {
  typed_ += held_;
  held_.clear();
}

void TerminalReplyScanner::flush() { give_up(); }

std::string TerminalReplyScanner::take_typed() {
  std::string typed;
  typed.swap(typed_);
  return typed;
}

bool TerminalReplyScanner::finish_control_sequence(uint8_t final_byte) {
  TerminalReply reply{final_byte == 'c' ? TerminalReply::Kind::attributes : TerminalReply::Kind::cell_size, {}};
  // -1 means no digit seen yet, which tells an empty parameter from a written 0. ESC [ ? 62 ; 4 c
  // gives 62 at the ';' and 4 after the loop; the '?' is passed over.
  long value = -1;
  for (size_t i = 2; i < held_.size(); ++i) {
    const char c = held_[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capped at each digit, so a long run of digits cannot overflow.
      if (value > 1000000) value = 1000000;
    } else if (c == ';') {
      reply.parameters.push_back(value < 0 ? 0 : static_cast<int>(value));
      value = -1;
    }
  }
  // An empty parameter after the last ';' is a 0, as any empty one.
  if (value >= 0 || held_.back() == ';') reply.parameters.push_back(value < 0 ? 0 : static_cast<int>(value));
  held_.clear();
  last_ = reply;
  return true;
}

bool TerminalReplyScanner::feed(uint8_t byte) {
  if (held_.empty()) {
    if (byte == esc) {
      held_ += static_cast<char>(byte);
    } else {
      typed_ += static_cast<char>(byte);
    }
    return false;
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == '_') {
      held_ += static_cast<char>(byte);
      return false;
    }
    give_up();
    // held_ is now empty, so this goes one level deep at most; a second ESC starts a new sequence.
    return feed(byte);
  }
  if (held_[1] == '[') {
    if (is_parameter_byte(byte)) {
      held_ += static_cast<char>(byte);
      return false;
    }
    // Needs at least one parameter byte: a bare ESC [ c counts as typed.
    if ((byte == 'c' || byte == 't') && held_.size() > 2) return finish_control_sequence(byte);
    // A key's sequence (ESC [ A, ESC [ 1 5 ~): typed.
    held_ += static_cast<char>(byte);
    give_up();
    return false;
  }
  // ESC _ ... ESC backslash
  held_ += static_cast<char>(byte);
  const size_t n = held_.size();
  if (n >= 4 && held_[n - 2] == static_cast<char>(esc) && byte == '\\') {
    const bool kitty = held_[2] == 'G';
    held_.clear();
    if (!kitty) return false;
    last_ = {TerminalReply::Kind::kitty_graphics, {}};
    return true;
  }
  if (n > longest_string_reply) held_.clear();
  return false;
}
