// Separates the terminal's answers to this program's queries from the keys
// typed at the same time. Recognised answers: a control sequence that starts
// with ESC [ and ends in 'c' (device attributes, ESC [ ? 6 2 ; 4 c), 't'
// (cell size, ESC [ 6 ; h ; w t) or, after '?', 'S' (a graphics attribute,
// ESC [ ? 2 ; 0 ; w ; h S); a kitty graphics answer ESC _ G ... ESC \; and
// the terminal's name and version ESC P > | text ESC \.
// Every other byte is kept, in order, as typed input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TerminalReply {
  enum class Kind { attributes, cell_size, kitty_graphics, graphics_attribute, version };
  Kind kind;
  std::vector<int> parameters;  // the numbers of a control sequence
  std::string text;             // the text of a version answer
};

class TerminalReplyScanner {
 public:
  // Takes one byte; returns true when it completed a reply, now in last().
  bool feed(uint8_t byte);
  const TerminalReply& last() const { return last_; }
  // Bytes that were not part of a reply; taking them empties the store.
  std::string take_typed();
  // Gives up on a reply cut short: its bytes count as typed.
  void flush();

 private:
  bool finish_control_sequence(TerminalReply::Kind kind);
  bool finish_string();
  void give_up();

  std::string held_;
  std::string typed_;
  TerminalReply last_{};
};
