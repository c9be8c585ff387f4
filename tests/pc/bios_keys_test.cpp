/*
 * Holds the program's keyboard table to the published BIOS codes. A local table of AX words is
 * converted by as_dos_delivers into the form the program works with and compared with the rows
 * that bios_key returns. Further tests check the program's separate key constants against the same
 * table, the precedence among held modifiers, and the lookup of keys by names such as Ctrl+Up.
 */
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include "common/types.h"

namespace {

// What INT 16h function 10h returns in AX (AH the scan code, AL the character)
// on the enhanced keyboard, as the published BIOS tables list it. AL 00h, or
// E0h for a grey key, marks an extended key: DOS hands it on as 0, then AH.
struct Published {
  PcKey key;
  uint16_t plain, shift, ctrl, alt;
};
// The cursor block has E0h in AL, but 00h with Alt: Up is 48E0h alone and 9800h with Alt. Both
// marks lead to an extended key, so the difference disappears in as_dos_delivers.
constexpr Published published[] = {
    {PcKey::f1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {PcKey::f2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::f3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {PcKey::f4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::f5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {PcKey::f6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::f7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {PcKey::f8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::f9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {PcKey::f10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::f11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {PcKey::f12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {PcKey::up, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {PcKey::down, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {PcKey::left, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {PcKey::right, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {PcKey::home, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {PcKey::end, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {PcKey::page_up, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {PcKey::page_down, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {PcKey::insert, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {PcKey::del, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {PcKey::esc, 0x011B, 0x011B, 0x011B, 0x0100},
    {PcKey::enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {PcKey::tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {PcKey::space, 0x3920, 0x3920, 0x3920, 0x3920},
    {PcKey::backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
};

// The scan code matters only for an extended key; otherwise the character alone is delivered.
// 8DE0h becomes extended_key(0x8D), while Enter's 1C0Dh becomes 0Dh and loses its 1Ch.
KeyWord as_dos_delivers(uint16_t ax) {
  const uint8_t al = ax & 0xFF, ah = ax >> 8;
  return al == 0x00 || al == 0xE0 ? extended_key(ah) : al;
}

TEST(BiosKeys, EveryRowIsThePublishedEnhancedBiosCode) {
  // The loop visits just the keys listed above, so this size check is what notices a row added to
  // the program's table alone.
  ASSERT_EQ(bios_keys().size(), std::size(published));
  for (const Published& p : published) {
    const BiosKey& row = bios_key(p.key);
    EXPECT_EQ(row.key, p.key) << row.name;
    EXPECT_EQ(row.plain, as_dos_delivers(p.plain)) << row.name;
    EXPECT_EQ(row.shift, as_dos_delivers(p.shift)) << "Shift+" << row.name;
    EXPECT_EQ(row.ctrl, as_dos_delivers(p.ctrl)) << "Ctrl+" << row.name;
    EXPECT_EQ(row.alt, as_dos_delivers(p.alt)) << "Alt+" << row.name;
  }
}

// The program's own key constants sit above the platform; they must be the codes
// the keyboard delivers.
TEST(BiosKeys, TheProgramsKeyConstantsAreTheTablesCodes) {
  const struct {
    uint8_t constant;
    PcKey key;
  } cases[] = {
      {key::f1, PcKey::f1}, {key::f2, PcKey::f2}, {key::f3, PcKey::f3}, {key::f4, PcKey::f4},
      {key::f5, PcKey::f5}, {key::f6, PcKey::f6}, {key::f7, PcKey::f7}, {key::f8, PcKey::f8},
      {key::f9, PcKey::f9}, {key::f10, PcKey::f10}, {key::up, PcKey::up}, {key::left, PcKey::left},
      {key::right, PcKey::right}, {key::down, PcKey::down}, {key::end, PcKey::end},
  };
  // The constants are bare scan codes, so extended_key has to mark them before they can equal what
  // bios_code returns.
  for (const auto& c : cases) {
    EXPECT_EQ(extended_key(c.constant), bios_code(c.key)) << bios_key(c.key).name;
  }
}

// A key has one code per modifier, not one per combination. F1 has 68h with Alt, 5Eh with Ctrl and
// 54h with Shift, so Ctrl+Shift+F1 must give 5Eh.
TEST(BiosKeys, AltCountsBeforeCtrlAndCtrlBeforeShift) {
  EXPECT_EQ(bios_code(PcKey::f1, held_ctrl | held_alt), extended_key(0x68));
  EXPECT_EQ(bios_code(PcKey::f1, held_shift | held_alt), extended_key(0x68));
  EXPECT_EQ(bios_code(PcKey::f1, held_ctrl | held_shift), extended_key(0x5E));
  EXPECT_EQ(bios_code(PcKey::up, held_shift | held_ctrl | held_alt), extended_key(0x98));
}

// Letter case and the order of the modifiers do not matter, and a name that leads to no table key,
// such as Ctrl+S or a modifier alone, gives nullopt. Shift+Tab is extended because its AL is 00h,
// but Ctrl+Backspace is the plain character 7Fh, from 0E7Fh.
TEST(BiosKeys, KeysByName) {
  const struct {
    std::string_view name;
    std::optional<KeyWord> code;
  } cases[] = {
      {"F1", extended_key(0x3B)},
      {"pgdn", extended_key(0x51)},
      {"Ctrl+Up", extended_key(0x8D)},
      {"ALT+left", extended_key(0x9B)},
      {"Shift+Tab", extended_key(0x0F)},
      {"Ctrl+Shift+F1", extended_key(0x5E)},
      {"shift+ctrl+alt+Ins", extended_key(0xA2)},
      {"Ctrl+Backspace", 0x7F},
      {"Shift+Up", extended_key(0x48)},
      {"Ctrl+", std::nullopt},
      {"Ctrl+S", std::nullopt},
      {"Meta+F1", std::nullopt},
      {"F13", std::nullopt},
      {"Ctrl+Ctrl", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_code_named(c.name), c.code) << c.name;
}

}  // namespace
