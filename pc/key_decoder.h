// Turns key bytes, as a script on standard input or a terminal sends them, into
// BIOS KeyWords. Bytes are keys as typed, except:
//   0 then a code          the extended key with that code
//   LF, CR LF              Enter (13); CR alone is Enter too
//   a backspace byte       Backspace (8): the bytes the decoder is made with (a
//                          terminal's DEL and erase character); none by default
//   ESC [ ... / ESC O ...  an escape sequence of xterm, VT220, rxvt or the Linux
//                          console: the key it names as the BIOS table gives it,
//                          with the modifiers of xterm's parameter (ESC [ 1 ; 5 C)
//                          or of rxvt's final byte (ESC [ 5 ^, ESC O d)
//   ESC then another byte  Esc (27), then that byte
// A well-formed sequence that names no PC key (ESC [ 9 9 ~) is dropped; a
// sequence broken off by a byte that cannot belong to it is delivered as typed
// (Esc, then its bytes). flush() ends what is pending when input pauses or ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "pc/key_word.h"

class KeyDecoder {
 public:
  // `backspace_bytes` must not hold 0, ESC, CR or LF.
  explicit KeyDecoder(std::string backspace_bytes = {});
  void feed(uint8_t byte, std::deque<KeyWord>& out);
  void feed(std::string_view bytes, std::deque<KeyWord>& out);
  // A pending lone ESC becomes Esc (27); other pending bytes are delivered as typed.
  void flush(std::deque<KeyWord>& out);
  // Whether bytes are held, waiting for the rest of a sequence.
  bool pending() const { return !held_.empty(); }

 private:
  void finish_sequence(std::deque<KeyWord>& out);
  void deliver_as_typed(std::deque<KeyWord>& out);

  std::string backspace_bytes_;
  std::string held_;  // an unfinished NUL prefix or escape sequence, from its first byte
  bool after_cr_ = false;
};

// The extended key code an escape sequence names (the bytes after ESC), or -1.
int extended_code_of_sequence(std::string_view after_esc);
