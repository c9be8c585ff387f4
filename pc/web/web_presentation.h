// The web presentation: the PC's monitor on the page's canvas and the page's
// keyboard (its key presses and on-screen keys, through cplane_key). The
// program runs on the page's one thread: while it waits for a key, and at
// least every few milliseconds while it draws, it gives the page its turn, so
// rows appear as they are drawn, the stop key is seen and the tab stays
// responsive. A key script from the page's address types first. Screen prints become downloads; a palette file the program opens
// is asked of the page first (a file dropped on it, or the file picker).
#pragma once

#include <memory>

#include "pc/presentation.h"

// `key_script`: keys in the CPLANE_KEYS notation (pc/key_script.h), typed as
// the program waits for them before any the user types, then the keyboard is
// the user's alone; nullptr or empty for none. Throws KeyScriptError for a bad one.
std::unique_ptr<Presentation> make_web_presentation(const char* key_script = nullptr);

// What the page calls (exported from the WebAssembly module).
extern "C" {
// A key pressed on the page: its KeyboardEvent.key and the modifiers held
// (1 Shift, 2 Ctrl, 4 Alt). Returns 1 when the PC took it (the page then keeps
// the browser from acting on it), else 0.
int cplane_key(const char* key, int held);
// A click on the picture at a position of the monitor's frame, or a wheel step
// there. `action`: 0 a click, 1 the second click of a double click, 2 a wheel
// step up (away from the user), 3 one down.
void cplane_pointer(int x, int y, int action);
}
