#include "pc/window/key_map.h"

#include <array>

#include "pc/bios_keys.h"
#include "pc/screen_paint/cp437.h"
#include "pc/utf8.h"

namespace {

// The window's keys that are rows of the BIOS key table. Print Screen is the
// platform's print key, the F12 code, with Shift or Ctrl held too; with Alt it
// is the PC's SysRq, which delivers no key.
struct SdlKeyRow {
  SDL_Keycode sdl;
  PcKey key;
  bool print_screen = false;
};

constexpr SdlKeyRow key_table[] = {
    {SDLK_F1, PcKey::f1},          {SDLK_F2, PcKey::f2},        {SDLK_F3, PcKey::f3},
    {SDLK_F4, PcKey::f4},          {SDLK_F5, PcKey::f5},        {SDLK_F6, PcKey::f6},
    {SDLK_F7, PcKey::f7},          {SDLK_F8, PcKey::f8},        {SDLK_F9, PcKey::f9},
    {SDLK_F10, PcKey::f10},        {SDLK_F11, PcKey::f11},      {SDLK_F12, PcKey::f12},
    {SDLK_PRINTSCREEN, PcKey::f12, true},
    {SDLK_UP, PcKey::up},          {SDLK_DOWN, PcKey::down},    {SDLK_LEFT, PcKey::left},
    {SDLK_RIGHT, PcKey::right},    {SDLK_HOME, PcKey::home},    {SDLK_END, PcKey::end},
    {SDLK_PAGEUP, PcKey::page_up}, {SDLK_PAGEDOWN, PcKey::page_down},
    {SDLK_INSERT, PcKey::insert},  {SDLK_DELETE, PcKey::del},
    {SDLK_RETURN, PcKey::enter},   {SDLK_KP_ENTER, PcKey::enter},
    {SDLK_ESCAPE, PcKey::esc},     {SDLK_BACKSPACE, PcKey::backspace}, {SDLK_TAB, PcKey::tab},
};

HeldModifiers held_of(uint16_t modifiers) {
  return static_cast<HeldModifiers>((modifiers & KMOD_SHIFT ? held_shift : 0) | (modifiers & KMOD_CTRL ? held_ctrl : 0) |
                                    (modifiers & KMOD_ALT ? held_alt : 0));
}

// The keypad's keys as cursor keys (Num Lock off): Home, Up, PgUp, Left, Right,
// End, Down, PgDn, Ins, Del.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> keypad_cursor_keys = {{
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

}  // namespace

std::optional<KeyWord> bios_key_for(SDL_Keycode key, uint16_t modifiers) {
  for (auto [keypad, cursor] : keypad_cursor_keys) {
    if (key != keypad) continue;
    if (modifiers & KMOD_NUM) return std::nullopt;  // the keypad types its digit as text
    key = cursor;
  }
  for (const SdlKeyRow& row : key_table) {
    if (row.sdl != key) continue;
    if (row.print_screen && (modifiers & KMOD_ALT)) return std::nullopt;
    const KeyWord word = bios_code(row.key, row.print_screen ? 0 : held_of(modifiers));
    if (word == 0) return std::nullopt;
    return word;
  }
  return std::nullopt;
}

void bios_keys_for_text(std::string_view utf8, std::deque<KeyWord>& keys) {
  auto bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t character = next_utf8(bytes, utf8.size(), at);
    int code = character >= 0x20 && character < 0x7F ? int(character) : cp437_from_unicode(character);
    if (code > 0) keys.push_back(static_cast<KeyWord>(code));
  }
}
