// The one-line readout of the run, for a window or terminal title: the
// program, the mode, the budget, the plane, the view's centre and range, and
// what is happening (the dialogue, the row being drawn, stopped, done, or the
// cross-hair and the centre End would take there).
#pragma once

#include <string>

// E.g. "cplane · VGA 640x480 · 64 iterations · Mandelbrot · centre -0.5 0 ·
// range 3 · cross-hair row 230 col 340 at -0.40625 0.050000004" (one line). The
// cross-hair's point is the one the re-centring stores, printed so that it
// reads back as the same single-precision values.
std::string view_readout();
