// A progress bar on standard error, for a terminal: the rows done of the
// picture, and the time left at the pace so far, on one line redrawn in place.
// Redrawn at most five times a second; the caller asks often (at least every
// fifth of a second while it waits), so the bar moves at least once a second.
#pragma once

#include <chrono>
#include <string>

class ProgressBar {
 public:
  // shown: standard error is a terminal; otherwise nothing is ever written.
  explicit ProgressBar(bool shown) : shown_(shown) {}
  ~ProgressBar() { clear(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // A new picture: the label before the bar ("poster-001.png", "frame 3 of 40").
  void start(std::string label);
  void show(int done, int total);
  // Removes the bar from the line, before a message or the end.
  void clear();

 private:
  using clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  std::string label_;
  clock::time_point started_{}, last_drawn_{};
};

// The bar's line for `done` of `total` rows after `elapsed` seconds, `columns` wide at most.
std::string progress_line(const std::string& label, int done, int total, double elapsed);
