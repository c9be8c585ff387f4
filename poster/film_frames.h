// The views of a film that zooms from the whole plane to a print's view: the
// range shrinks (or grows) geometrically from frame to frame, and the centre
// moves so that the zoom's fixed point, the one point of the plane that the
// first and the last frame show at the same place, stays put on the screen.
// Each frame's centre and range are computed in double and rounded to single
// precision, as the program stores a typed value; the first frame is exactly
// the whole plane and the last exactly the print's view.
#pragma once

#include <string>

#include "common/types.h"

struct FrameView {
  float hc = 0, vc = 0;  // the centre: (cr, ci) for Mandelbrot, (zr, zi) for Julia
  float range = 0;
  friend bool operator==(const FrameView&, const FrameView&) = default;
};

// Where a film of the plane starts: centre -0.5, 0 for Mandelbrot, 0, 0 for
// Julia; range 3.
FrameView whole_plane(PlaneKind plane);

// Frame `index` (0 to count - 1) of `count` frames from `first` to `last`.
// Both ranges must be positive and finite.
FrameView film_frame(const FrameView& first, const FrameView& last, int index, int count);

// The file name of frame `number` (from 1) of a film of `count` frames:
// frame-0001.png, with more digits when count has more than four.
std::string frame_name(int number, int count);
// The printf pattern of the frame names, for ffmpeg: frame-%04d.png.
std::string frame_name_pattern(int count);
