// cplane-font-source OUT.cpp: writes the browser build's text font, taken from
// the console font the window would use (CPLANE_FONT, else Debian's).
#include <cstdio>
#include <exception>
#include <fstream>

#include "pc/screen_paint/bitmap_font.h"
#include "pc/web/font_source.h"
#include "pc/window/console_font.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cplane-font-source OUT.cpp\n");
    return 2;
  }
  try {
    const BitmapFont font = load_console_font();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << font_source_text(pc_order_psf(font), "the window's console font");
    out.close();
    if (!out) {
      std::fprintf(stderr, "cplane-font-source: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cplane-font-source: %s\n", error.what());
    return 1;
  }
  return 0;
}
