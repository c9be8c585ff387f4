// The BIOS key buffer. Keys come from the presentation; an extended key is read
// as 0 then its code. F12 (the print-screen key) never reaches the program: when
// it arrives, the PC writes a screen print instead.
#pragma once

#include <deque>
#include <functional>

#include "pc/key_word.h"
#include "pc/pointer_click.h"

class Presentation;

// What the keyboard asks of the PC around it.
struct KeyboardLinks {
  // Shows the monitor as it stands before keys are fetched: `urgent` before a
  // wait for a key, not before a look that takes nothing (key_waiting).
  std::function<void(bool urgent)> show;
  // Writes a screen print, once for each print-screen key.
  std::function<void()> print_screen;
  // Appends the keys a click on the picture stands for (none where a click
  // means nothing).
  std::function<void(const PointerClick& click, std::deque<KeyWord>& keys)> click;
};

class Keyboard {
 public:
  // `presentation` and what `links` call must outlive the keyboard.
  Keyboard(Presentation& presentation, KeyboardLinks links);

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

  Presentation& presentation_;
  KeyboardLinks links_;
  std::deque<KeyWord> buffer_;
  int pending_code_ = -1;  // the code of an extended key whose 0 has been read
};
