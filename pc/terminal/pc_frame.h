// The emulated monitor's graphics picture as an IndexedFrame: the video
// adapter's frame with the colours shown, or the Hercules adapter's decoded
// dots in the phosphor's colour.
#pragma once

#include "pc/monitor.h"
#include "pc/terminal/indexed_frame.h"

// The Hercules phosphor of CPLANE_HERCULES_COLOUR: white (FFFFFF, also when
// unset or unknown), green (00FF00) or amber (FFB000).
Rgb hercules_phosphor(const char* setting);

// Fills `frame` with what `pc` shows; empty while the text screen is shown.
void frame_of_pc(const Monitor& monitor, Rgb phosphor, IndexedFrame& frame);
