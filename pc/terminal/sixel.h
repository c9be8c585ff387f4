// Encodes a frame as one sixel image (DEC's bit-image format): a palette of
// the frame's used colours, given in percent as sixel requires (so a colour
// may lose a little), then the pixels six rows at a time, with repeats
// run-length coded.
#pragma once

#include <string>

#include "pc/indexed_frame.h"

// Appends the complete sequence, from its introducer to its terminator, to `out`.
void encode_sixel(const IndexedFrame& frame, std::string& out);
