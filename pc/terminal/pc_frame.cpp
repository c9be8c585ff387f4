/*
 * Turns what the monitor shows into palette indices and their colours, overwriting the caller's
 * frame so that one object can serve picture after picture.
 */
#include "pc/terminal/pc_frame.h"

#include <string_view>

namespace {

struct Phosphor {
  std::string_view name;
  Rgb colour;
};

const Phosphor phosphors[] = {
    {"white", {0xFF, 0xFF, 0xFF}},
    {"green", {0x00, 0xFF, 0x00}},
    {"amber", {0xFF, 0xB0, 0x00}},
};

}  // namespace

Rgb hercules_phosphor(const char* setting) {
  // Null must not reach the comparison, which would read through it. Names match exactly, so
  // "Green" gives white.
  if (setting)
    for (const auto& p : phosphors)
      if (p.name == setting) return p.colour;
  return phosphors[0].colour;
}

void frame_of_pc(const Monitor& monitor, Rgb phosphor, IndexedFrame& frame) {
  // Entries not set below stay black, so no colour of an earlier picture survives.
  frame.palette.fill(Rgb{0, 0, 0});
  switch (monitor.shown()) {
    case Shown::text:
      frame.width = frame.height = 0;
      frame.pixels.clear();
      return;
    case Shown::graphics: {
      const VideoAdapter& video = monitor.video();
      frame.width = video.width();
      frame.height = video.height();
      const size_t count = static_cast<size_t>(frame.width) * frame.height;
      frame.pixels.assign(video.pixels(), video.pixels() + count);
      for (int i = 0; i < video.palette_size(); ++i) frame.palette[i] = video.shown_colour(i);
      return;
    }
    case Shown::hercules: {
      MonoFrame dots;
      monitor.hercules().decode(dots);
      frame.width = dots.width;
      frame.height = dots.height;
      frame.pixels = std::move(dots.dots);
      // Dots serve as palette indices: 1 takes the phosphor, 0 keeps the black filled in above.
      frame.palette[1] = phosphor;
      return;
    }
  }
}
