#include "pc/web/browser_keys.h"

#include "pc/screen_paint/cp437.h"
#include "pc/utf8.h"

namespace {

// The browser's names of the keys that are rows of the BIOS key table. Print
// Screen is the platform's print key, the F12 code whatever is held; with Alt
// it is the PC's SysRq, which delivers no key.
struct BrowserKeyRow {
  std::string_view key;  // KeyboardEvent.key
  PcKey pc;
  bool print_screen = false;
};

constexpr BrowserKeyRow key_table[] = {
    {"F1", PcKey::f1},         {"F2", PcKey::f2},           {"F3", PcKey::f3},
    {"F4", PcKey::f4},         {"F5", PcKey::f5},           {"F6", PcKey::f6},
    {"F7", PcKey::f7},         {"F8", PcKey::f8},           {"F9", PcKey::f9},
    {"F10", PcKey::f10},       {"F11", PcKey::f11},         {"F12", PcKey::f12},
    {"PrintScreen", PcKey::f12, true},
    {"ArrowUp", PcKey::up},    {"ArrowDown", PcKey::down},  {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right}, {"Home", PcKey::home},    {"End", PcKey::end},
    {"PageUp", PcKey::page_up}, {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert}, {"Delete", PcKey::del},
    {"Enter", PcKey::enter},   {"Escape", PcKey::esc},      {"Backspace", PcKey::backspace},
    {"Tab", PcKey::tab},
};

// The one character `key` types, or nothing when it names a key instead.
std::optional<char32_t> single_character(std::string_view key) {
  auto bytes = reinterpret_cast<const uint8_t*>(key.data());
  size_t at = 0;
  if (key.empty()) return std::nullopt;
  const char32_t character = next_utf8(bytes, key.size(), at);
  if (at != key.size()) return std::nullopt;
  return character;
}

}  // namespace

std::optional<KeyWord> bios_key_for_browser(std::string_view key, HeldModifiers held) {
  for (const BrowserKeyRow& row : key_table) {
    if (row.key != key) continue;
    if (row.print_screen && (held & held_alt)) return std::nullopt;
    const KeyWord word = bios_code(row.pc, row.print_screen ? 0 : held);
    if (word == 0) return std::nullopt;
    return word;
  }
  const std::optional<char32_t> character = single_character(key);
  if (!character || (held & (held_ctrl | held_alt))) return std::nullopt;
  const int code = *character >= 0x20 && *character < 0x7F ? int(*character) : cp437_from_unicode(*character);
  if (code <= 0) return std::nullopt;
  return static_cast<KeyWord>(code);
}
