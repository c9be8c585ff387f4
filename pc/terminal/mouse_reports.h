// Mouse reports of xterm's SGR mode (1006, with 1000: presses and releases):
// ESC [ < button ; column ; row M for a press, m for a release, column and
// row from 1. The filter takes them out of the bytes read from the terminal,
// so that they never reach the key decoder, and passes every other byte on in
// order. A report broken off by a byte that cannot belong to it is dropped,
// and so is a sequence too long to be one, to its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/pointer_click.h"

struct MouseReport {
  int button = 0;  // the report's button code: 0 the first button, +4 Shift, +8 Meta, +16 Ctrl, +32 motion, +64 wheel
  int column = 0;  // 0-based cell
  int row = 0;
  bool press = false;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;

  // A press of the first button, with or without modifier keys.
  bool first_button_press() const { return press && (button & ~modifiers) == 0; }
  // A step of the vertical wheel (64 up, 65 down), with or without modifier
  // keys; none for every other report (the horizontal wheel is 66 and 67).
  WheelStep wheel_step() const {
    if (!press) return WheelStep::none;
    if ((button & ~modifiers) == 64) return WheelStep::up;
    if ((button & ~modifiers) == 65) return WheelStep::down;
    return WheelStep::none;
  }

 private:
  static constexpr int modifiers = 4 | 8 | 16;
};

// The SGR mode's switches: on while the picture is shown, off otherwise.
inline constexpr std::string_view mouse_reports_on = "\033[?1000h\033[?1006h";
inline constexpr std::string_view mouse_reports_off = "\033[?1006l\033[?1000l";

class MouseReportFilter {
 public:
  // The bytes of `bytes` that are not part of a report; the reports are kept.
  std::string filter(std::string_view bytes);
  // Whether the start of what may be a report is held (ESC, ESC [, ...).
  bool pending() const { return !held_.empty() || dropping_; }
  // Input paused: the bytes held are no report after all; they are returned.
  std::string flush();
  size_t report_count() const { return reports_.size(); }
  std::vector<MouseReport> take_reports();

 private:
  void take(char byte, std::string& out);
  void finish(bool press);

  std::string held_;
  bool dropping_ = false;  // the rest of a sequence too long to be a report
  std::vector<MouseReport> reports_;
};
