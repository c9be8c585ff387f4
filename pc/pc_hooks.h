// What the program lends the PC beyond the platform operations, set once at
// start-up by whoever composes the two: a one-line description of the state
// (for window and terminal titles), the keys a pointer click stands for, and
// the text a screen print carries. Each may be empty; the PC then does without.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/key_word.h"
#include "pc/pointer_click.h"

struct PcHooks {
  // The program, mode, view and what it is doing, e.g.
  // "cplane · VGA 640×480 · 64 · Mandelbrot · centre -0.5 0 · range 3 · done".
  std::function<std::string()> status;
  // Appends to `keys` the keys that do what the click asks (see PointerClick),
  // or nothing when the program is not where a click means something.
  std::function<void(const PointerClick& click, std::deque<KeyWord>& keys)> pointer;
  // Key/value pairs written into a PNG print's text chunks ("Software",
  // "Description", "CPLANE_KEYS", ...).
  std::function<std::vector<std::pair<std::string, std::string>>()> print_text;
};
