/*
 * Checks how window keyboard input becomes the key words a BIOS would give. Key presses and typed
 * text are converted by separate functions: bios_key_for handles keys that type no character, with
 * Enter, Esc, Backspace and Tab, while bios_keys_for_text turns UTF-8 into PC characters. A letter
 * or digit must give nothing as a key press, or it would arrive twice.
 */
#include "pc/window/key_map.h"

#include <gtest/gtest.h>

namespace {

constexpr KeyWord x(uint8_t code) { return extended_key(code); }

TEST(KeyMap, KeyPressesGiveTheBiosKeys) {
  // nullopt means that the press gives no key. Function keys have one block of codes for each
  // modifier: F1 is 59 alone and 84 with Shift, Ctrl+F2 is 94 + 1 and Alt+F4 is 104 + 3. Num Lock
  // decides whether a keypad digit is a cursor key or is left to the text.
  const struct {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    std::optional<KeyWord> word;
  } cases[] = {
      {"F1", SDLK_F1, 0, x(59)},
      {"F10", SDLK_F10, 0, x(68)},
      {"F12 prints the screen", SDLK_F12, 0, x(134)},
      {"Print Screen prints the screen", SDLK_PRINTSCREEN, 0, x(134)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, x(84)},
      {"Ctrl+F2", SDLK_F2, KMOD_RCTRL, x(95)},
      {"Alt+F4", SDLK_F4, KMOD_LALT, x(107)},
      {"Up", SDLK_UP, 0, x(72)},
      {"Left", SDLK_LEFT, 0, x(75)},
      {"Right", SDLK_RIGHT, 0, x(77)},
      {"Down", SDLK_DOWN, 0, x(80)},
      {"End", SDLK_END, 0, x(79)},
      {"Shift+Up is Up", SDLK_UP, KMOD_SHIFT, x(72)},
      {"Home", SDLK_HOME, 0, x(71)},
      {"Page Up", SDLK_PAGEUP, 0, x(73)},
      {"keypad 8 without Num Lock is Up", SDLK_KP_8, 0, x(72)},
      {"keypad 1 without Num Lock is End", SDLK_KP_1, 0, x(79)},
      {"keypad 4 without Num Lock is Left", SDLK_KP_4, 0, x(75)},
      {"keypad 6 without Num Lock is Right", SDLK_KP_6, 0, x(77)},
      {"keypad 2 without Num Lock is Down", SDLK_KP_2, 0, x(80)},
      {"keypad 8 with Num Lock types its digit", SDLK_KP_8, KMOD_NUM, std::nullopt},
      {"keypad 5 is no cursor key", SDLK_KP_5, 0, std::nullopt},
      {"Enter", SDLK_RETURN, 0, 13},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, 13},
      {"Esc", SDLK_ESCAPE, 0, 27},
      {"Backspace", SDLK_BACKSPACE, 0, 8},
      {"Tab", SDLK_TAB, 0, 9},
      {"Shift+Tab is the back tab", SDLK_TAB, KMOD_SHIFT, x(15)},
      {"Ctrl+Tab is nothing", SDLK_TAB, KMOD_CTRL, std::nullopt},
      {"a letter comes as text", SDLK_a, 0, std::nullopt},
      {"a digit comes as text", SDLK_5, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_key_for(c.key, c.modifiers), c.word) << c.what;
}

TEST(KeyMap, TypedTextGivesPcCharacters) {
  // The expected bytes are code page 437, where e acute is 0x82. The split literals keep a
  // following b or 1 from being read as part of the hex escape.
  const struct {
    const char* what;
    std::string_view utf8;
    std::deque<KeyWord> keys;
  } cases[] = {
      {"a number", "-0.5", {'-', '0', '.', '5'}},
      {"letters", "Sx", {'S', 'x'}},
      {"e acute", "\xC3\xA9", {0x82}},
      {"u umlaut and a box line", "\xC3\xBC\xE2\x94\x82", {0x81, 0xB3}},
      {"not on the PC: dropped", "a\xE2\x82\xAC" "b", {'a', 'b'}},
      {"malformed UTF-8 is dropped", "\xFF" "1\xC3", {'1'}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    std::deque<KeyWord> keys;
    bios_keys_for_text(c.utf8, keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

}  // namespace
