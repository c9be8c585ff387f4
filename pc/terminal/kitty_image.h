// Encodes a frame for the kitty graphics protocol: a PNG, base64 coded, sent
// in chunks of at most 4096 bytes. The image and its placement always have
// the same ids, so each new picture replaces the one shown before.
#pragma once

#include <string>

#include "pc/indexed_frame.h"

// Appends the sequences that show `frame` at the cursor, which does not move.
void encode_kitty_image(const IndexedFrame& frame, std::string& out);
// Appends the sequence that removes the picture.
void encode_kitty_delete(std::string& out);

// Standard base64 with padding.
std::string base64(const std::string& bytes);
// An indexed PNG of `frame`, palette of the colours up to the highest index used.
std::string png_of_frame(const IndexedFrame& frame);
