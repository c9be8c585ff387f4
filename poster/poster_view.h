// A poster's view: the print's choices and values put into view_state by the
// program's own setup dialogue (on an emulated PC with the answers as a key
// script), the geometry derived as the view loop derives it but for the
// poster's width and height, and the colours each band shows in the view's
// mode and colour table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "fractal/render_view.h"
#include "pc/headless/headless_session.h"
#include "pc/png_writer.h"
#include "poster/printed_view.h"

// The largest width and height: the view's size and its centre column and row
// are 16-bit signed integers in the program's record.
inline constexpr int poster_size_limit = 32767;

struct PosterColours {
  std::array<uint8_t, band_count> index_of_band{};  // the colour index each band shows as
  std::array<Rgb, 256> palette{};                   // the colours of the indices, as the mode shows them
  int colours = 0;                                  // palette entries in use: the mode's (2 for Hercules)
};

struct PosterView {
  // The emulated PC the dialogue ran on; installed while this object lives,
  // so that a point that ends the program is reported as the program would.
  std::unique_ptr<HeadlessSession> pc;
  int mode_width = 0, mode_height = 0;  // the mode's own size
  ViewTask task{};                      // the bands' view at the poster's size
  PosterColours colours;
  PngTextPairs text;  // what a print of this view carries, and the poster's size
};

// The view of `printed` at width x height (each 1 to poster_size_limit; 0 x 0:
// `default_scale` times the mode's own size). A print whose colours came from a palette
// file gets the same table's built-in colours. Returns nullptr with the reason
// when the dialogue did not take the values (which a parsed view never gives).
// Only one PosterView may live at a time.
std::unique_ptr<PosterView> prepare_poster_view(const PrintedView& printed, int width, int height,
                                                int default_scale, std::string& error);

// The default sizes, in multiples of the mode's: a poster four times each
// side, a film's frames the mode's own.
inline constexpr int poster_default_scale = 4, film_default_scale = 1;
