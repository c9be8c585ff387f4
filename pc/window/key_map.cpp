#include "pc/window/key_map.h"

#include <array>

#include "pc/window/cp437.h"
#include "pc/window/utf8.h"

namespace {

constexpr KeyWord x(uint8_t code) { return extended_key(code); }

// A key's BIOS word alone and with Shift, Ctrl or Alt held; 0 where the BIOS gives nothing.
struct KeyRow {
  SDL_Keycode key;
  KeyWord plain, shift, ctrl, alt;
};

constexpr KeyRow key_table[] = {
    {SDLK_F1, x(59), x(84), x(94), x(104)},
    {SDLK_F2, x(60), x(85), x(95), x(105)},
    {SDLK_F3, x(61), x(86), x(96), x(106)},
    {SDLK_F4, x(62), x(87), x(97), x(107)},
    {SDLK_F5, x(63), x(88), x(98), x(108)},
    {SDLK_F6, x(64), x(89), x(99), x(109)},
    {SDLK_F7, x(65), x(90), x(100), x(110)},
    {SDLK_F8, x(66), x(91), x(101), x(111)},
    {SDLK_F9, x(67), x(92), x(102), x(112)},
    {SDLK_F10, x(68), x(93), x(103), x(113)},
    {SDLK_F11, x(133), x(135), x(137), x(139)},
    {SDLK_F12, x(print_screen_code), x(136), x(138), x(140)},  // F12 prints the screen
    {SDLK_PRINTSCREEN, x(print_screen_code), x(print_screen_code), x(print_screen_code), 0},
    {SDLK_UP, x(72), x(72), x(141), x(152)},
    {SDLK_DOWN, x(80), x(80), x(145), x(160)},
    {SDLK_LEFT, x(75), x(75), x(115), x(155)},
    {SDLK_RIGHT, x(77), x(77), x(116), x(157)},
    {SDLK_HOME, x(71), x(71), x(119), x(151)},
    {SDLK_END, x(79), x(79), x(117), x(159)},
    {SDLK_PAGEUP, x(73), x(73), x(132), x(153)},
    {SDLK_PAGEDOWN, x(81), x(81), x(118), x(161)},
    {SDLK_INSERT, x(82), x(82), x(146), x(162)},
    {SDLK_DELETE, x(83), x(83), x(147), x(163)},
    {SDLK_RETURN, 13, 13, 10, 0},
    {SDLK_KP_ENTER, 13, 13, 10, 0},
    {SDLK_ESCAPE, 27, 27, 27, 0},
    {SDLK_BACKSPACE, 8, 8, 127, 0},
    {SDLK_TAB, 9, x(15), 0, 0},  // Shift+Tab is the back tab
};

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
  for (const KeyRow& row : key_table) {
    if (row.key != key) continue;
    KeyWord word = modifiers & KMOD_ALT ? row.alt : modifiers & KMOD_CTRL ? row.ctrl
                                      : modifiers & KMOD_SHIFT          ? row.shift
                                                                        : row.plain;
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
