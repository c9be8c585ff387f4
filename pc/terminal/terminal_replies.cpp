#include "pc/terminal/terminal_replies.h"

#include <string_view>

namespace {

constexpr uint8_t esc = 0x1B;
// A kitty answer is short; anything longer is not one.
constexpr size_t longest_string_reply = 256;

bool is_parameter_byte(uint8_t b) { return (b >= '0' && b <= '9') || b == ';' || b == '?'; }

// How a version answer opens, after ESC P.
constexpr std::string_view version_opening = ">|";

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

bool TerminalReplyScanner::finish_control_sequence(TerminalReply::Kind kind) {
  TerminalReply reply{kind, {}, {}};
  long value = -1;
  for (size_t i = 2; i < held_.size(); ++i) {
    const char c = held_[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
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
    if (byte == '[' || byte == '_' || byte == 'P') {
      held_ += static_cast<char>(byte);
      return false;
    }
    give_up();
    return feed(byte);
  }
  if (held_[1] == '[') {
    if (is_parameter_byte(byte)) {
      held_ += static_cast<char>(byte);
      return false;
    }
    if (byte == 'c' && held_.size() > 2) return finish_control_sequence(TerminalReply::Kind::attributes);
    if (byte == 't' && held_.size() > 2) return finish_control_sequence(TerminalReply::Kind::cell_size);
    // Only an answer has '?' before 'S'; without it, ESC [ 1 ; 2 S is Shift-F4.
    if (byte == 'S' && held_.size() > 3 && held_[2] == '?')
      return finish_control_sequence(TerminalReply::Kind::graphics_attribute);
    // A key's sequence (ESC [ A, ESC [ 1 5 ~): typed.
    held_ += static_cast<char>(byte);
    give_up();
    return false;
  }
  // ESC _ ... ESC backslash, ESC P ... ESC backslash
  const size_t opened = held_.size() - 2;
  if (held_[1] == 'P' && opened < version_opening.size() && byte != static_cast<uint8_t>(version_opening[opened])) {
    // Not a version answer (Alt-Shift-P gives ESC P): typed.
    give_up();
    return feed(byte);
  }
  held_ += static_cast<char>(byte);
  const size_t n = held_.size();
  if (n >= 4 && held_[n - 2] == static_cast<char>(esc) && byte == '\\') return finish_string();
  if (n > longest_string_reply) held_.clear();
  return false;
}

bool TerminalReplyScanner::finish_string() {
  const std::string body = held_.substr(2, held_.size() - 4);
  const bool version = held_[1] == 'P';
  held_.clear();
  if (version) {
    last_ = {TerminalReply::Kind::version, {}, body.substr(version_opening.size())};
    return true;
  }
  if (body.empty() || body[0] != 'G') return false;
  last_ = {TerminalReply::Kind::kitty_graphics, {}, {}};
  return true;
}
