/*
 * Draws a row count with an estimate of the time left on one line of standard error. show() has
 * progress_line build the text and writes it over the previous one; clear() wipes it, but only
 * when something has been drawn. start() must come first for each picture, because it sets the
 * label and the starting time that the estimate uses.
 */
#include "poster/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/write_all.h"

namespace {
constexpr auto redraw_interval = std::chrono::milliseconds(200);
constexpr int bar_cells = 30;

std::string duration_text(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}
}  // namespace

std::string progress_line(const std::string& label, int done, int total, double elapsed) {
  const int filled = total > 0 ? static_cast<int>(static_cast<long long>(done) * bar_cells / total) : bar_cells;
  std::string line = label + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(bar_cells - filled), '.') + "] " + std::to_string(done) + "/" +
                     std::to_string(total) + " rows";
  // The pace so far is carried on: 30 of 120 rows after 10 seconds give 10 * 90 / 30 = 30, shown
  // as "0:30 left". At 0 rows there is no pace to divide by.
  if (done > 0 && done < total) line += ", " + duration_text(elapsed * (total - done) / done) + " left";
  return line;
}

void ProgressBar::start(std::string label) {
  label_ = std::move(label);
  started_ = clock::now();
  last_drawn_ = clock::time_point{};
}

void ProgressBar::show(int done, int total) {
  if (!shown_) return;
  const clock::time_point now = clock::now();
  // A finished picture is drawn even inside the interval, so the bar does not stop short of its
  // total.
  if (now - last_drawn_ < redraw_interval && done < total) return;
  last_drawn_ = now;
  const double elapsed = std::chrono::duration<double>(now - started_).count();
  const std::string line = "\r\x1b[K" + progress_line(label_, done, total, elapsed);
  write_all(STDERR_FILENO, line.data(), line.size());
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  write_all(STDERR_FILENO, "\r\x1b[K", 4);
  drawn_ = false;
}
