// The PC keyboard's keys as the enhanced-keyboard BIOS (the 101-key keyboard,
// INT 16h function 10h) delivers them: one row per key, its code alone and with
// Shift, Ctrl or Alt held. Every presentation (key-script names, the terminal's
// escape sequences, the window's key presses) takes its codes from this table.
// An extended key is delivered as 0 and then its code, as DOS hands it on; the
// grey cursor keys' E0h marker is not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pc/key_word.h"

// The keys of the table, in its order.
enum class PcKey : uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  esc, enter, tab, space, backspace,
};

struct BiosKey {
  PcKey key;
  std::string_view name;  // its name in key scripts (compared ignoring letter case)
  KeyWord plain, shift, ctrl, alt;  // 0 where the BIOS delivers nothing
};

// Which modifier keys are held, as a set of bits.
using HeldModifiers = uint8_t;
inline constexpr HeldModifiers held_shift = 1, held_ctrl = 2, held_alt = 4;

// Every row, in PcKey order.
std::span<const BiosKey> bios_keys();
const BiosKey& bios_key(PcKey key);
// The row with that key-script name, ignoring letter case.
std::optional<PcKey> pc_key_named(std::string_view name);

// What the BIOS delivers for the key with those modifiers held: as the BIOS
// looks at them, Alt first, then Ctrl, then Shift; 0 for nothing.
KeyWord bios_code(PcKey key, HeldModifiers held = 0);
// The code of a key named with any of the prefixes Shift+, Ctrl+ and Alt+
// before its name ("F1", "ctrl+Up", "Alt+Shift+F4"; letter case ignored);
// nothing for an unknown name or a combination the BIOS delivers nothing for.
std::optional<KeyWord> bios_code_named(std::string_view name);

// The code of an extended key (the byte after its 0).
constexpr uint8_t extended_code(KeyWord word) { return static_cast<uint8_t>(word >> 8); }
