// Pointing at the picture: the keys a click stands for, so that a click does
// exactly what the same arrow presses and End would do.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The extended key codes, in order, that a click at (x, y) of the cross-hair's
// grid stands for (the picture's pixels; in mode 21 the adapter's 720 x 348
// dots), held within the grid. `waiting` holds the keys typed but not yet read,
// as read_key returns them (an extended key is 0 then its code); the click's
// keys come after them, so they count from where those keys leave the program:
//  - at the wait after a picture: an arrow (which shows the cross-hair at the
//    centre), then the arrows that move it to the point;
//  - while the cross-hair is shown: the arrows from where it stands;
//  - `take` (the second click of a double click) adds End, taking the point;
//  - anywhere else (the dialogue, drawing, the range prompt): nothing.
std::vector<uint8_t> keys_for_click(std::span<const uint8_t> waiting, int x, int y, bool take);
