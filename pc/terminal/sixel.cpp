#include "pc/terminal/sixel.h"

#include <array>

namespace {

int percent(uint8_t component) { return (component * 100 + 127) / 255; }

void append_run(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// One colour's sixels of the band starting at row `top`; trailing empty sixels
// are left out. Returns false when the colour does not occur in the band.
bool append_band_colour(const IndexedFrame& frame, int top, uint8_t colour, std::string& out) {
  std::string line;
  int pending_empty = 0;
  char run_sixel = 0;
  int run = 0;
  bool any = false;
  auto flush_run = [&] {
    if (run > 0) append_run(line, run_sixel, run);
    run = 0;
  };
  for (int x = 0; x < frame.width; ++x) {
    int bits = 0;
    for (int dy = 0; dy < 6 && top + dy < frame.height; ++dy)
      if (frame.index_at(x, top + dy) == colour) bits |= 1 << dy;
    if (bits == 0) {
      ++pending_empty;
      continue;
    }
    any = true;
    if (pending_empty > 0) {
      flush_run();
      append_run(line, '?', pending_empty);
      pending_empty = 0;
    }
    const char sixel = static_cast<char>(63 + bits);
    if (run > 0 && sixel != run_sixel) flush_run();
    run_sixel = sixel;
    ++run;
  }
  flush_run();
  if (!any) return false;
  out += '#';
  out += std::to_string(colour);
  out += line;
  return true;
}

}  // namespace

void encode_sixel(const IndexedFrame& frame, std::string& out) {
  // Parameter 1 of the introducer: pixels not painted keep what is below.
  out += "\033P0;1;0q\"1;1;";
  out += std::to_string(frame.width);
  out += ';';
  out += std::to_string(frame.height);
  std::array<bool, 256> used{};
  for (uint8_t index : frame.pixels) used[index] = true;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const Rgb c = frame.palette[i];
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(c.r)) + ';' + std::to_string(percent(c.g)) +
           ';' + std::to_string(percent(c.b));
  }
  for (int top = 0; top < frame.height; top += 6) {
    bool first = true;
    for (int i = 0; i < 256; ++i) {
      if (!used[i]) continue;
      std::string band;
      if (!append_band_colour(frame, top, static_cast<uint8_t>(i), band)) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      out += band;
      first = false;
    }
    if (top + 6 < frame.height) out += '-';
  }
  out += "\033\\";
}
