// Pointing at the picture: the keys a click or a wheel step stands for, so that
// it does exactly what the same arrow presses, End and typed range would do.
#pragma once

#include <cstdint>
#include <optional>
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

// A wheel step at (x, y): the keys of a double click there (the cross-hair to
// the point, then End) and the range to type at the prompt that follows. Where
// a click gives no keys, nothing; so a step that comes while an earlier step's
// keys wait, or while the new picture is drawn, is no zoom of its own.
struct ZoomKeys {
  std::vector<uint8_t> codes;  // extended key codes, ending with End
  float range;
  friend bool operator==(const ZoomKeys&, const ZoomKeys&) = default;
};
std::optional<ZoomKeys> keys_for_zoom(std::span<const uint8_t> waiting, int x, int y, bool zoom_in);

// The range of a zoom from `range`: halved to zoom in, doubled to zoom out,
// keeping its sign. Nothing when that is no new view the range can hold: a
// result of 0 (a range of 0, or the least one halved) or beyond the float range.
std::optional<float> zoomed_range(float range, bool zoom_in);
