// A row band source for the control tests: every view is drawn with the band
// pattern (row + col) mod 32 instead of the kernel's, so views are quick and
// their pixels predictable, and each view's geometry is recorded as it begins.
#pragma once

#include <functional>
#include <vector>

#include "fractal/render_view.h"

class PatternSource : public RowBandSource {
 public:
  PatternSource() { set_row_band_source(this); }
  ~PatternSource() override { set_row_band_source(nullptr); }
  PatternSource(const PatternSource&) = delete;
  PatternSource& operator=(const PatternSource&) = delete;

  static uint8_t band_at(int row, int col) { return static_cast<uint8_t>((row + col) % 32); }

  void begin_view(const ViewTask& view) override {
    views.push_back(view);
    width_ = view.width;
    if (at_begin) at_begin();
  }
  int16_t row_bands(int16_t row, uint8_t* bands) override {
    for (int16_t c = 0; c < width_; ++c) bands[c] = band_at(row, c);
    return width_;
  }
  void end_view() override {}

  std::vector<ViewTask> views;       // one per view drawn, in order
  std::function<void()> at_begin;    // runs as each view begins

 private:
  int16_t width_ = 0;
};
