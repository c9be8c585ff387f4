// cplane-font-source OUT.cpp [FONT]: writes the browser build's text font, taken
// from the console font the window would use (FONT, as CPLANE_FONT names it for
// the window, else Debian's).
#include <cstdio>
#include <exception>
#include <fstream>

#include "pc/screen_paint/bitmap_font.h"
#include "pc/web/font_source.h"
#include "pc/window/console_font.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: cplane-font-source OUT.cpp [FONT]\n");
    return 2;
  }
  try {
    const BitmapFont font = load_console_font(argc == 3 ? argv[2] : "");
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
