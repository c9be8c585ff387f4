// Keys from the terminal in raw mode: bytes read as they come and decoded
// into BIOS KeyWords, after the terminal's answers to the start-up queries
// (whenever they come) and its mouse reports are taken out. An ESC that no
// other byte follows within a short wait is the Esc key. The terminal's Backspace is the PC's Backspace (8): DEL
// (0x7F) and the erase character of the terminal's settings, as they are when
// TerminalKeys is made, both give 8.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "pc/key_decoder.h"
#include "pc/terminal/mouse_reports.h"
#include "pc/terminal/terminal_replies.h"

class TerminalKeys {
 public:
  static constexpr std::chrono::milliseconds lone_esc_wait{60};

  // `typed_before`: bytes already read from the terminal (during its probe);
  // `replies`: the probe's scanner, which expects the answers to its queries;
  // `wake_fd`: a descriptor whose readability ends a wait (interrupted), or -1.
  TerminalKeys(int fd, std::string typed_before, TerminalReplyScanner replies = {}, int wake_fd = -1);

  enum class Result {
    keys,         // at least one key was added, or a mouse report came
    nothing,      // no key now (only without wait)
    interrupted,  // a signal came while waiting, or the wake descriptor is readable
    ended,        // the terminal is gone: no key can ever come
  };
  // Adds the keys typed so far; with `wait` blocks until one is added.
  Result read(std::deque<KeyWord>& keys, bool wait);
  // The mouse reports among the bytes read (they are never keys).
  std::vector<MouseReport> take_mouse_reports() { return mouse_.take_reports(); }

 private:
  bool read_bytes(std::deque<KeyWord>& keys);  // false at end of input
  int poll_timeout(bool wait) const;
  bool pending() const { return replies_.pending() || decoder_.pending() || mouse_.pending(); }
  void decode(std::string_view bytes, std::deque<KeyWord>& keys);
  void decode_held(std::deque<KeyWord>& keys);  // input paused or ended: what is held is typed

  int fd_;
  int wake_fd_;
  std::string typed_before_;
  TerminalReplyScanner replies_;
  MouseReportFilter mouse_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point esc_deadline_{};
  bool ended_ = false;
};
