// The page's source of row bands: the rows of a view are computed ahead by the
// page's Web Workers (web/row_workers.js, reached through pc/web/page_row_workers.h),
// each with its own instance of the row engines, and handed to the renderer strictly in order on the program's
// thread. A row not yet there is waited for with the page's turn given
// meanwhile (Asyncify), so keys typed during the wait reach the renderer's
// poll after that row, as without workers; end_view tells the workers to drop
// what they were given. Bands equal the engine row source's: the workers
// compute them with the same compute_row.
//
// With no workers (the page started none: &threads=1, or they could not be
// started) each view goes to the engine row source on this thread, and a row
// the workers cannot deliver (a worker failed) is computed here.
#pragma once

#include "fractal/render_view.h"

class PageRowSource : public RowBandSource {
 public:
  explicit PageRowSource(RowBandSource& on_this_thread) : here_(on_this_thread) {}

  void begin_view(const ViewTask& view) override;
  int16_t row_bands(int16_t row, uint8_t* bands) override;
  void end_view() override;

 private:
  RowBandSource& here_;
  int16_t height_ = 0;
  bool on_workers_ = false;
};

// Installs the page's source into the renderer in place of the engine row source.
void install_page_row_source();
