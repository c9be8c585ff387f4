// The BIOS key buffer. Keys come from the presentation; an extended key is read
// as 0 then its code. F12 (the print-screen key) never reaches the program: when
// it arrives, the PC writes a screen print instead.
#pragma once

#include <deque>

#include "pc/presentation.h"

class Pc;

class Keyboard {
 public:
  explicit Keyboard(Pc& pc);

  // Waits for a key and returns its character, or 0 and then (at the next call)
  // the code of an extended key. When input has ended, the program ends with
  // status 2 (throws ProgramExit).
  int read_key();
  // Whether a key (or the second half of an extended key) is buffered; takes
  // nothing and never blocks. Gives the presentation a chance to show changes.
  bool key_waiting();

  // The keys buffered now, not yet read.
  const std::deque<KeyWord>& buffered() const { return buffer_; }

 private:
  void fetch(bool wait);
  void take_print_screens();
  void take_clicks();

  Pc& pc_;
  std::deque<KeyWord> buffer_;
  int pending_code_ = -1;  // the code of an extended key whose 0 has been read
};
