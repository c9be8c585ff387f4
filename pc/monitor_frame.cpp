/*
 * Copies the monitor's present state into a frame the caller can use again. capture_frame notes
 * which screen is showing, then one helper fills the part of the frame for that screen. The text
 * helper also empties the picture, but the graphics helpers leave the old cells and cursor in
 * place.
 */
#include "pc/monitor_frame.h"

#include <algorithm>

namespace {

void capture_text(const Console& console, MonitorFrame& frame) {
  frame.picture.width = frame.picture.height = 0;
  frame.picture.pixels.clear();
  frame.colours = 0;
  for (int row = 0; row < Console::rows; ++row) {
    const std::string_view text = console.row_text(row);
    std::copy(text.begin(), text.end(), frame.cells.begin() + row * Console::cols);
  }
  frame.cursor_row = console.cursor_row();
  frame.cursor_col = console.cursor_col();
}

void capture_graphics(const VideoAdapter& video, IndexedFrame& picture, int& colours) {
  picture.width = video.width();
  picture.height = video.height();
  picture.pixels.assign(video.pixels(), video.pixels() + static_cast<size_t>(picture.width) * picture.height);
  colours = video.palette_size();
  for (int i = 0; i < colours; ++i) picture.palette[i] = video.shown_colour(i);
}

void capture_hercules(const HerculesAdapter& hercules, Rgb lit_dot, IndexedFrame& picture, int& colours) {
  MonoFrame dots;
  // Lends the frame's pixel buffer to the decoder and takes it back below, so that its storage can
  // be reused.
  dots.dots = std::move(picture.pixels);
  hercules.decode(dots);
  picture.width = dots.width;
  picture.height = dots.height;
  picture.pixels = std::move(dots.dots);
  colours = 2;
  picture.palette[1] = lit_dot;
}

}  // namespace

void capture_frame(const Monitor& monitor, Rgb lit_dot, MonitorFrame& frame) {
  frame.shown = monitor.shown();
  // Must come before the helpers, which set only the entries they use: after a 16-colour picture,
  // a 4-colour one would otherwise keep old colours in entries 4 to 15.
  frame.picture.palette.fill(Rgb{0, 0, 0});
  switch (frame.shown) {
    case Shown::text: capture_text(monitor.console(), frame); break;
    case Shown::graphics: capture_graphics(monitor.video(), frame.picture, frame.colours); break;
    case Shown::hercules: capture_hercules(monitor.hercules(), lit_dot, frame.picture, frame.colours); break;
  }
}
