/*
 * Checks the two routes by which SDL input becomes BIOS key words. bios_key_for takes a key code
 * with its modifier state and answers at once, while bios_keys_for_text turns typed UTF-8 into a
 * queue of PC characters. A key that types a character must give nullopt on the first route,
 * because the second one delivers it. The first test states its codes as literal numbers, and the
 * next compares bios_key_for with the bios_code table over many combinations.
 */
#include "pc/window/key_map.h"

#include <gtest/gtest.h>

#include "pc/bios_keys.h"

namespace {

// Marks an extended key in the tables below: x(59) is F1, while a bare 13 is the character Enter
// gives.
constexpr KeyWord x(uint8_t code) { return extended_key(code); }

TEST(KeyMap, KeyPressesGiveTheBiosKeys) {
  // Function key codes run in sequence within each modifier group: F1 is 59, so F10 is 59 + 9 =
  // 68. With Ctrl, F2 is 95, and with Alt, F4 is 107. Rows with KMOD_SHIFT set both the left and
  // the right Shift bit.
  const struct {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    // nullopt where this route yields no key, which is not the same as a word of value 0.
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
      {"Ctrl+Tab", SDLK_TAB, KMOD_CTRL, x(148)},
      {"Ctrl+Up", SDLK_UP, KMOD_LCTRL, x(141)},
      {"Alt+Left", SDLK_LEFT, KMOD_RALT, x(155)},
      {"Ctrl+Insert", SDLK_INSERT, KMOD_LCTRL, x(146)},
      {"Alt+Backspace", SDLK_BACKSPACE, KMOD_LALT, x(14)},
      {"a letter comes as text", SDLK_a, 0, std::nullopt},
      {"a digit comes as text", SDLK_5, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_key_for(c.key, c.modifiers), c.word) << c.what;
}

// Each window key that is a PC key, with every modifier state, gives what the
// BIOS table gives for that key with those modifiers.
TEST(KeyMap, EveryKeyWithEveryModifierIsTheBiosTablesCode) {
  // Keypad digits stand here as cursor and editing keys, which holds just while Num Lock is off.
  // No row of the modifier table may therefore add KMOD_NUM: keypad 8 would then give nullopt, not
  // Up.
  const struct {
    SDL_Keycode sdl;
    PcKey key;
  } keys[] = {
      {SDLK_F1, PcKey::f1},         {SDLK_F2, PcKey::f2},         {SDLK_F3, PcKey::f3},
      {SDLK_F4, PcKey::f4},         {SDLK_F5, PcKey::f5},         {SDLK_F6, PcKey::f6},
      {SDLK_F7, PcKey::f7},         {SDLK_F8, PcKey::f8},         {SDLK_F9, PcKey::f9},
      {SDLK_F10, PcKey::f10},       {SDLK_F11, PcKey::f11},       {SDLK_F12, PcKey::f12},
      {SDLK_UP, PcKey::up},         {SDLK_DOWN, PcKey::down},     {SDLK_LEFT, PcKey::left},
      {SDLK_RIGHT, PcKey::right},   {SDLK_HOME, PcKey::home},     {SDLK_END, PcKey::end},
      {SDLK_PAGEUP, PcKey::page_up}, {SDLK_PAGEDOWN, PcKey::page_down},
      {SDLK_INSERT, PcKey::insert}, {SDLK_DELETE, PcKey::del},    {SDLK_RETURN, PcKey::enter},
      {SDLK_KP_ENTER, PcKey::enter}, {SDLK_ESCAPE, PcKey::esc},   {SDLK_BACKSPACE, PcKey::backspace},
      {SDLK_TAB, PcKey::tab},       {SDLK_KP_8, PcKey::up},       {SDLK_KP_2, PcKey::down},
      {SDLK_KP_4, PcKey::left},     {SDLK_KP_6, PcKey::right},    {SDLK_KP_7, PcKey::home},
      {SDLK_KP_1, PcKey::end},      {SDLK_KP_9, PcKey::page_up},  {SDLK_KP_3, PcKey::page_down},
      {SDLK_KP_0, PcKey::insert},   {SDLK_KP_PERIOD, PcKey::del},
  };
  // Pairs SDL's modifier bits with the state bios_code expects. Left and right keys fold into one
  // flag, combined keys keep both flags, and Caps Lock must count as nothing held.
  const struct {
    uint16_t sdl;
    HeldModifiers held;
  } modifiers[] = {
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, held_shift},
      {KMOD_RSHIFT, held_shift},
      {KMOD_LCTRL, held_ctrl},
      {KMOD_RCTRL, held_ctrl},
      {KMOD_LALT, held_alt},
      {KMOD_RALT, held_alt},
      {KMOD_LCTRL | KMOD_LSHIFT, held_ctrl | held_shift},
      {KMOD_LCTRL | KMOD_RALT, held_ctrl | held_alt},
      {KMOD_CAPS, 0},
  };
  for (const auto& k : keys) {
    for (const auto& m : modifiers) {
      const KeyWord code = bios_code(k.key, m.held);
      // bios_code gives 0 for a combination without a key, and bios_key_for must report that as
      // nullopt, so the 0 is converted before comparing.
      const std::optional<KeyWord> want = code ? std::optional<KeyWord>(code) : std::nullopt;
      EXPECT_EQ(bios_key_for(k.sdl, m.sdl), want) << SDL_GetKeyName(k.sdl) << " with modifiers " << m.sdl;
    }
  }
}

TEST(KeyMap, PrintScreenIsThePrintKeyUnlessAltMakesItSysRq) {
  // Unlike F1, which goes from 59 to 84 with Shift, Print Screen keeps one code with Shift or
  // Ctrl.
  for (uint16_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_RCTRL}) {
    EXPECT_EQ(bios_key_for(SDLK_PRINTSCREEN, modifiers), extended_key(print_screen_code)) << modifiers;
  }
  EXPECT_EQ(bios_key_for(SDLK_PRINTSCREEN, KMOD_LALT), std::nullopt);
}

TEST(KeyMap, TypedTextGivesPcCharacters) {
  // Expected values are code page 437 bytes, so the two UTF-8 bytes of e acute become the single
  // key 0x82. Some literals are split in two because a hex escape takes in every hex digit after
  // it: unsplit, "\xAC" would swallow the "b".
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
    // A new queue for each case, so the comparison sees this text's keys alone.
    std::deque<KeyWord> keys;
    bios_keys_for_text(c.utf8, keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

}  // namespace
