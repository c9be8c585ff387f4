// The window's keys as the BIOS delivers them. Keys that type a character come
// from the window's text input (bios_keys_for_text); the others from key presses
// (bios_key_for): function keys, the cursor keys of both blocks, Enter, Esc,
// Backspace and Tab, each a row of the BIOS key table (pc/bios_keys.h) with the
// modifiers held. The numeric keypad gives cursor keys while Num Lock is off.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <deque>
#include <optional>
#include <string_view>

#include "pc/key_word.h"

// The BIOS key for a key press with the given SDL modifier state, or nothing when
// the key types text (or is not a PC key).
std::optional<KeyWord> bios_key_for(SDL_Keycode key, uint16_t modifiers);

// The keys that type the UTF-8 text: each character as its code page 437 code;
// characters the PC's character set lacks are dropped.
void bios_keys_for_text(std::string_view utf8, std::deque<KeyWord>& keys);
