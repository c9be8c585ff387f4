// The page's key presses as the BIOS delivers them. A press is named by the
// browser's KeyboardEvent.key: a key that types one character ("a", "é", " ")
// is that character in code page 437; the others ("F1", "ArrowUp", "Enter",
// "Backspace", ...) are rows of the BIOS key table (pc/bios_keys.h) with the
// modifiers held, as the window maps its key presses.
#pragma once

#include <optional>
#include <string_view>

#include "pc/bios_keys.h"

// The BIOS key for the press of `key` with `held` (held_shift, held_ctrl,
// held_alt) down, or nothing when the PC has no such key: the page then leaves
// the press to the browser. A character typed with Ctrl or Alt held is left to
// the browser (its shortcuts); Shift is already in the character.
std::optional<KeyWord> bios_key_for_browser(std::string_view key, HeldModifiers held);
