// The setup dialogue: five text screens, run once before the first view, that
// fill view_state with the display mode (and its size and cross-hair mask), the
// colour choice, the iteration budget, the plane and the view parameters.
#pragma once

#include <cstdint>

#include "common/types.h"

// Each menu waits for one of its own keys and ignores every other key; the
// numbers are typed, and an answer that is not a number leaves its field as it was.
void run_setup_dialogue();

// The key of the palette screen of `mode` that makes the same choice as `key`
// without loading a palette file: `key` itself when it loads none; 0 when the
// screen has no such key (or `key` is not one of its keys).
uint8_t palette_key_without_file(DisplayMode mode, uint8_t key);
