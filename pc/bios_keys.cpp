/*
 * Translates PC keys, given as PcKey values or as script names, into the codes the BIOS delivers,
 * all from one constant table. A script name loses its modifier prefixes one at a time, the
 * remainder is searched for among the row names, and the collected modifier bits then choose the
 * column. Lookup by PcKey is plain indexing, so the rows must stand in enum order, which is
 * checked at compile time. Nothing here changes at run time.
 */
#include "pc/bios_keys.h"

#include <algorithm>
#include <cctype>

namespace {

// Entries written without this wrapper, such as 0x1B for Esc, are ordinary character codes.
constexpr KeyWord x(uint8_t code) { return extended_key(code); }

// AH/AL of INT 16h function 10h, AL 0 (or E0h for the grey keys) read as the
// extended key AH. Shift with a grey cursor key gives the key's own code.
constexpr BiosKey table[] = {
    // key            name         plain      Shift      Ctrl       Alt
    {PcKey::f1,        "F1",        x(0x3B),   x(0x54),   x(0x5E),   x(0x68)},
    {PcKey::f2,        "F2",        x(0x3C),   x(0x55),   x(0x5F),   x(0x69)},
    {PcKey::f3,        "F3",        x(0x3D),   x(0x56),   x(0x60),   x(0x6A)},
    {PcKey::f4,        "F4",        x(0x3E),   x(0x57),   x(0x61),   x(0x6B)},
    {PcKey::f5,        "F5",        x(0x3F),   x(0x58),   x(0x62),   x(0x6C)},
    {PcKey::f6,        "F6",        x(0x40),   x(0x59),   x(0x63),   x(0x6D)},
    {PcKey::f7,        "F7",        x(0x41),   x(0x5A),   x(0x64),   x(0x6E)},
    {PcKey::f8,        "F8",        x(0x42),   x(0x5B),   x(0x65),   x(0x6F)},
    {PcKey::f9,        "F9",        x(0x43),   x(0x5C),   x(0x66),   x(0x70)},
    {PcKey::f10,       "F10",       x(0x44),   x(0x5D),   x(0x67),   x(0x71)},
    {PcKey::f11,       "F11",       x(0x85),   x(0x87),   x(0x89),   x(0x8B)},
    {PcKey::f12,       "F12",       x(0x86),   x(0x88),   x(0x8A),   x(0x8C)},  // the platform's print key
    {PcKey::up,        "Up",        x(0x48),   x(0x48),   x(0x8D),   x(0x98)},
    {PcKey::down,      "Down",      x(0x50),   x(0x50),   x(0x91),   x(0xA0)},
    {PcKey::left,      "Left",      x(0x4B),   x(0x4B),   x(0x73),   x(0x9B)},
    {PcKey::right,     "Right",     x(0x4D),   x(0x4D),   x(0x74),   x(0x9D)},
    {PcKey::home,      "Home",      x(0x47),   x(0x47),   x(0x77),   x(0x97)},
    {PcKey::end,       "End",       x(0x4F),   x(0x4F),   x(0x75),   x(0x9F)},
    {PcKey::page_up,   "PgUp",      x(0x49),   x(0x49),   x(0x84),   x(0x99)},
    {PcKey::page_down, "PgDn",      x(0x51),   x(0x51),   x(0x76),   x(0xA1)},
    {PcKey::insert,    "Ins",       x(0x52),   x(0x52),   x(0x92),   x(0xA2)},
    {PcKey::del,       "Del",       x(0x53),   x(0x53),   x(0x93),   x(0xA3)},
    {PcKey::esc,       "Esc",       0x1B,      0x1B,      0x1B,      x(0x01)},
    {PcKey::enter,     "Enter",     0x0D,      0x0D,      0x0A,      x(0x1C)},  // Ctrl: line feed
    {PcKey::tab,       "Tab",       0x09,      x(0x0F),   x(0x94),   x(0xA5)},  // Shift: the back tab
    {PcKey::space,     "Space",     0x20,      0x20,      0x20,      0x20},
    {PcKey::backspace, "Backspace", 0x08,      0x08,      0x7F,      x(0x0E)},  // Ctrl: DEL
};

// bios_key uses the enum value as an index, so a row out of place would give another key's codes.
// A key added to PcKey needs its row at the same position here.
constexpr bool rows_in_key_order() {
  for (size_t i = 0; i < std::size(table); ++i) {
    if (static_cast<size_t>(table[i].key) != i) return false;
  }
  return true;
}
static_assert(rows_in_key_order());
// Ties F12's plain entry to the print key's constant, so changing one without the other stops the
// build.
static_assert(table[static_cast<size_t>(PcKey::f12)].plain == extended_key(print_screen_code));

// The plus sign is part of the prefix, so a key name that merely begins with the same letters is
// not cut.
struct ModifierName {
  std::string_view prefix;  // compared ignoring letter case
  HeldModifiers held;
};
constexpr ModifierName modifier_names[] = {
    {"Shift+", held_shift},
    {"Ctrl+", held_ctrl},
    {"Alt+", held_alt},
};

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal is given no end for b and would read past a
  // shorter one. The casts are needed because std::tolower is undefined for negative char values
  // other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

// Takes one modifier prefix off the front of name and adds it to held.
bool take_modifier(std::string_view& name, HeldModifiers& held) {
  for (const ModifierName& m : modifier_names) {
    // The strict comparison leaves at least one character for the key name, so a bare "Ctrl+" is
    // not taken and later fails as an unknown name.
    if (name.size() > m.prefix.size() && same_ignoring_case(name.substr(0, m.prefix.size()), m.prefix)) {
      name.remove_prefix(m.prefix.size());
      // Bits are combined, so the order of prefixes does not matter and a repeated one changes
      // nothing.
      held |= m.held;
      return true;
    }
  }
  return false;
}

}  // namespace

// The span refers to the static table and stays valid for the whole run.
std::span<const BiosKey> bios_keys() { return table; }

const BiosKey& bios_key(PcKey key) { return table[static_cast<size_t>(key)]; }

std::optional<PcKey> pc_key_named(std::string_view name) {
  for (const BiosKey& row : table) {
    if (same_ignoring_case(row.name, name)) return row.key;
  }
  return std::nullopt;
}

// Only the first modifier found counts, not a combination: Ctrl and Shift with Tab give the Ctrl
// entry, 0x94.
KeyWord bios_code(PcKey key, HeldModifiers held) {
  const BiosKey& row = bios_key(key);
  if (held & held_alt) return row.alt;
  if (held & held_ctrl) return row.ctrl;
  if (held & held_shift) return row.shift;
  return row.plain;
}

std::optional<KeyWord> bios_code_named(std::string_view name) {
  HeldModifiers held = 0;
  // The call does all the work, and each success shortens the name, so the loop ends.
  // "Alt+Shift+F4" becomes "Shift+F4" with held 4, then "F4" with held 5; Alt wins in bios_code,
  // giving extended code 0x6B.
  while (take_modifier(name, held)) {
  }
  const std::optional<PcKey> key = pc_key_named(name);
  if (!key) return std::nullopt;
  const KeyWord code = bios_code(*key, held);
  // A table entry of 0 means no code, so the caller gets the same empty result as for an unknown
  // name.
  if (code == 0) return std::nullopt;
  return code;
}
