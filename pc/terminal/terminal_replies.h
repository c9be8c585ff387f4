// Separates the terminal's answers to this program's queries from the keys
// typed at the same time, for the whole session: an answer that comes late
// (after the start-up probe gave up waiting) is taken out all the same.
// Recognised answers, each only when its query was sent (expect()):
//   attributes          ESC [ ? 6 2 ; 4 c
//   cell size           ESC [ 6 ; h ; w t
//   graphics attribute  ESC [ ? 2 ; 0 ; w ; h S (any item and status)
//   kitty graphics      ESC _ G ... ESC \  (held no longer than an answer can be:
//                       the first bytes of a longer string are dropped)
//   version             ESC P > | text ESC \ (ST)
// Every other byte is kept, in order, as typed input: keys' sequences (ESC [ A,
// ESC [ 1 ; 2 S, ESC O P), mouse reports (ESC [ < ...), Esc and Alt+key. The
// start of an answer is held until it is complete or cannot be one; flush()
// gives it up as typed when input pauses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TerminalReply {
  enum class Kind { attributes, cell_size, kitty_graphics, graphics_attribute, version };
  Kind kind;
  std::vector<int> parameters;  // the numbers of a control sequence
  std::string text;             // the text of a version answer
};

class TerminalReplyScanner {
 public:
  // Made expecting no answer: every byte is typed.
  void expect(TerminalReply::Kind kind) { expected_ |= bit(kind); }
  bool expects(TerminalReply::Kind kind) const { return (expected_ & bit(kind)) != 0; }

  // Takes one byte; returns true when it completed a reply, now in last().
  bool feed(uint8_t byte);
  const TerminalReply& last() const { return last_; }
  // Bytes that were not part of a reply; taking them empties the store.
  std::string take_typed();
  // The bytes of `bytes` and of those before that are not part of a reply,
  // once known; the answers among them are dropped.
  std::string filter(std::string_view bytes);
  // Whether the start of what may be an answer is held.
  bool pending() const { return !held_.empty(); }
  // Gives up on a reply cut short: its bytes count as typed.
  void flush();

 private:
  static unsigned bit(TerminalReply::Kind kind) { return 1u << static_cast<unsigned>(kind); }
  bool opens_answer(uint8_t introducer) const;
  bool control_sequence_byte(uint8_t byte);
  bool finish_control_sequence(TerminalReply::Kind kind);
  bool string_byte(uint8_t byte);
  bool finish_string();
  void give_up();

  unsigned expected_ = 0;
  std::string held_;
  std::string typed_;
  TerminalReply last_{};
};
