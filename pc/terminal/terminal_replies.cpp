#include "pc/terminal/terminal_replies.h"

namespace {

constexpr uint8_t esc = 0x1B;
// A kitty answer is short; anything longer is not one.
constexpr size_t longest_string_reply = 256;

bool is_parameter_byte(uint8_t b) { return (b >= '0' && b <= '9') || b == ';'; }

// How a version answer opens, after ESC P; a kitty answer, after ESC _.
constexpr std::string_view version_opening = ">|";
constexpr char kitty_opening = 'G';
// The answer to the cell size query, ESC [ 1 6 t, opens with its 6.
constexpr std::string_view cell_size_opening = "\033[6;";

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

std::string TerminalReplyScanner::filter(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<uint8_t>(c));
  return take_typed();
}

bool TerminalReplyScanner::opens_answer(uint8_t introducer) const {
  using Kind = TerminalReply::Kind;
  switch (introducer) {
    case '[':
      return expects(Kind::attributes) || expects(Kind::cell_size) || expects(Kind::graphics_attribute);
    case '_':
      return expects(Kind::kitty_graphics);
    case 'P':
      return expects(Kind::version);
    default:
      return false;
  }
}

bool TerminalReplyScanner::feed(uint8_t byte) {
  if (held_.empty()) {
    if (byte == esc && expected_ != 0) {
      held_ += static_cast<char>(byte);
    } else {
      typed_ += static_cast<char>(byte);
    }
    return false;
  }
  if (held_.size() == 1) {
    if (opens_answer(byte)) {
      held_ += static_cast<char>(byte);
      return false;
    }
    give_up();
    return feed(byte);
  }
  return held_[1] == '[' ? control_sequence_byte(byte) : string_byte(byte);
}

bool TerminalReplyScanner::control_sequence_byte(uint8_t byte) {
  using Kind = TerminalReply::Kind;
  if (is_parameter_byte(byte) || (byte == '?' && held_.size() == 2)) {
    held_ += static_cast<char>(byte);
    return false;
  }
  const bool private_answer = held_.size() > 2 && held_[2] == '?';
  const bool has_parameters = held_.size() > (private_answer ? 3u : 2u);
  if (has_parameters) {
    if (byte == 'c' && private_answer && expects(Kind::attributes)) return finish_control_sequence(Kind::attributes);
    if (byte == 't' && held_.starts_with(cell_size_opening) && expects(Kind::cell_size))
      return finish_control_sequence(Kind::cell_size);
    // Only an answer has '?' before 'S'; without it, ESC [ 1 ; 2 S is Shift-F4.
    if (byte == 'S' && private_answer && expects(Kind::graphics_attribute))
      return finish_control_sequence(Kind::graphics_attribute);
  }
  // A key's sequence (ESC [ A, ESC [ 1 5 ~, a mouse report): typed.
  give_up();
  return feed(byte);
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

// ESC _ G ... ESC backslash, ESC P > | ... ESC backslash
bool TerminalReplyScanner::string_byte(uint8_t byte) {
  const size_t opened = held_.size() - 2;
  const bool opening_wrong =
      held_[1] == 'P' ? opened < version_opening.size() && byte != static_cast<uint8_t>(version_opening[opened])
                      : opened == 0 && byte != kitty_opening;
  if (opening_wrong) {
    // Not an answer (Alt-Shift-P gives ESC P, Alt-_ ESC _): typed.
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
  last_ = version ? TerminalReply{TerminalReply::Kind::version, {}, body.substr(version_opening.size())}
                  : TerminalReply{TerminalReply::Kind::kitty_graphics, {}, {}};
  return true;
}
