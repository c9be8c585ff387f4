// The nearest colour of the xterm 256-colour palette's fixed part: the
// 6 x 6 x 6 cube (16..231) and the grey ramp (232..255). The first sixteen
// are left out because every terminal theme shows them differently.
#pragma once

#include <cstdint>

#include "pc/rgb.h"

uint8_t nearest_256_colour(Rgb colour);
Rgb colour_of_256_index(uint8_t index);  // for 16..255
