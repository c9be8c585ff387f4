#include "pc/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Press {
  std::string key;     // KeyboardEvent.key
  HeldModifiers held;  // held_shift, held_ctrl, held_alt
  std::optional<KeyWord> bios;
};

constexpr KeyWord x(uint8_t code) { return extended_key(code); }
constexpr HeldModifiers shift = held_shift, ctrl = held_ctrl, alt = held_alt;

class BrowserKeys : public testing::TestWithParam<Press> {};

TEST_P(BrowserKeys, DeliversTheBiosKey) {
  const Press& p = GetParam();
  EXPECT_EQ(bios_key_for_browser(p.key, p.held), p.bios) << p.key << " held " << int(p.held);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, BrowserKeys,
    testing::Values(
        // Function keys with each modifier, as the BIOS looks at them: Alt, Ctrl, Shift.
        Press{"F1", 0, x(0x3B)}, Press{"F1", shift, x(0x54)}, Press{"F1", ctrl, x(0x5E)},
        Press{"F1", alt, x(0x68)}, Press{"F1", ctrl | shift, x(0x5E)}, Press{"F10", 0, x(0x44)},
        Press{"F11", 0, x(0x85)},
        // F12 and Print Screen are the print key; Print Screen ignores Shift and Ctrl, with Alt it is SysRq.
        Press{"F12", 0, x(0x86)}, Press{"F12", shift, x(0x88)}, Press{"PrintScreen", 0, x(0x86)},
        Press{"PrintScreen", shift | ctrl, x(0x86)}, Press{"PrintScreen", alt, std::nullopt},
        // Cursor keys: Shift gives the key's own code.
        Press{"ArrowUp", 0, x(0x48)}, Press{"ArrowUp", shift, x(0x48)}, Press{"ArrowDown", 0, x(0x50)},
        Press{"ArrowLeft", 0, x(0x4B)}, Press{"ArrowLeft", ctrl, x(0x73)}, Press{"ArrowRight", 0, x(0x4D)},
        Press{"Home", 0, x(0x47)}, Press{"End", 0, x(0x4F)}, Press{"PageUp", 0, x(0x49)},
        Press{"PageDown", 0, x(0x51)}, Press{"Insert", 0, x(0x52)}, Press{"Delete", 0, x(0x53)},
        // Keys that are ASCII codes.
        Press{"Enter", 0, KeyWord{13}}, Press{"Escape", 0, KeyWord{27}}, Press{"Backspace", 0, KeyWord{8}},
        Press{"Tab", 0, KeyWord{9}}, Press{"Tab", shift, x(0x0F)},
        // Typed characters: ASCII as it is, others in code page 437; Shift is in the character.
        Press{"a", 0, KeyWord{'a'}}, Press{"A", shift, KeyWord{'A'}}, Press{" ", 0, KeyWord{' '}},
        Press{"~", shift, KeyWord{'~'}}, Press{"0", 0, KeyWord{'0'}}, Press{"\u00E9", 0, KeyWord{0x82}},
        Press{"\u00A3", shift, KeyWord{0x9C}},
        // Left to the browser: characters typed with Ctrl or Alt (its shortcuts), characters the
        // PC lacks, modifier keys, unknown names, names that only start like a key.
        Press{"r", ctrl, std::nullopt}, Press{"a", alt, std::nullopt}, Press{"\u20AC", 0, std::nullopt},
        Press{"Shift", shift, std::nullopt}, Press{"Control", ctrl, std::nullopt},
        Press{"Unidentified", 0, std::nullopt}, Press{"F13", 0, std::nullopt}, Press{"", 0, std::nullopt},
        Press{"ab", 0, std::nullopt}, Press{"F", shift, KeyWord{'F'}}, Press{"f1", 0, std::nullopt},
        Press{"\x7F", 0, std::nullopt}));

// Every key the page names for the program is a row of the one BIOS table: the
// page's key and the key script's name of that row give the same codes.
TEST(BrowserKeys, AgreeWithTheKeyScriptNames) {
  const std::vector<std::pair<std::string, std::string>> same = {
      {"F1", "F1"},     {"F5", "F5"},         {"F12", "F12"},         {"ArrowUp", "Up"},     {"ArrowDown", "Down"},
      {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"Home", "Home"}, {"End", "End"},     {"PageUp", "PgUp"},
      {"PageDown", "PgDn"}, {"Insert", "Ins"}, {"Delete", "Del"},      {"Enter", "Enter"},    {"Escape", "Esc"},
      {"Backspace", "Backspace"}, {"Tab", "Tab"},
  };
  const std::vector<std::pair<HeldModifiers, std::string>> prefixes = {
      {0, ""}, {held_shift, "Shift+"}, {held_ctrl, "Ctrl+"}, {held_alt, "Alt+"}};
  for (const auto& [browser, script] : same) {
    for (const auto& [held, prefix] : prefixes) {
      const std::optional<KeyWord> named = bios_code_named(prefix + script);
      EXPECT_EQ(bios_key_for_browser(browser, held), named) << prefix << browser;
    }
  }
}

}  // namespace
