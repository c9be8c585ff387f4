// What real terminals send for the PC's keys, as the terminal presentation
// hands the bytes to the key decoder.
#include <gtest/gtest.h>

#include "pc/key_decoder.h"
#include "decoded_keys.h"

namespace {

KeyWord ext(uint8_t code) { return extended_key(code); }

struct TerminalCase {
  const char* terminal;
  const char* key;
  // The views point at string literals, which last as long as the program, so the table can keep
  // them.
  std::string_view bytes;
  // An ordinary key is its character code, such as 13 for Enter; a key without a character is
  // built by extended_key.
  KeyWord expected;
};

// The codes of the keys without modifiers. Function keys with a modifier have their own runs,
// written as numbers in the table: F1 to F10 start at 84 with Shift, 94 with Ctrl and 104 with
// Alt, so Ctrl+F5 is 94 + 4 = 98 and Alt+F4 is 104 + 3 = 107.
constexpr uint8_t f1 = 59, f4 = 62, f5 = 63, f10 = 68, f12 = 134, up = 72, down = 80, left = 75, right = 77,
                  home = 71, end = 79, pgup = 73, pgdn = 81, ins = 82, del = 83;

// In the xterm style the number after the semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for
// Ctrl. rxvt changes the last byte instead, ^ for Ctrl and $ for Shift, and uses small letters for
// arrows with a modifier. One key may have several forms, as Home has ESC [H, ESC [1~ and ESC [7~,
// so a change for one terminal must leave the others' rows passing.
const TerminalCase terminal_cases[] = {
    {"xterm", "F1", "\033OP", ext(f1)},
    {"xterm", "F4", "\033OS", ext(f4)},
    {"xterm", "F5", "\033[15~", ext(f5)},
    {"xterm", "F10", "\033[21~", ext(f10)},
    {"xterm", "F12", "\033[24~", ext(f12)},
    {"xterm", "Up", "\033[A", ext(up)},
    {"xterm application cursor", "Down", "\033OB", ext(down)},
    {"xterm", "End", "\033[F", ext(end)},
    {"xterm application cursor", "End", "\033OF", ext(end)},
    {"xterm", "Home", "\033[H", ext(home)},
    {"xterm", "Delete", "\033[3~", ext(del)},
    {"xterm", "Shift+F1", "\033[1;2P", ext(84)},
    {"xterm", "Ctrl+F5", "\033[15;5~", ext(98)},
    {"xterm", "Alt+F4", "\033[1;3S", ext(107)},
    {"xterm", "Ctrl+Left", "\033[1;5D", ext(115)},
    {"xterm", "Ctrl+End", "\033[1;5F", ext(117)},
    {"xterm", "Shift+Up (the BIOS gives Up)", "\033[1;2A", ext(up)},
    {"xterm", "Ctrl+Up", "\033[1;5A", ext(141)},
    {"xterm", "Alt+Left", "\033[1;3D", ext(155)},
    {"xterm", "Ctrl+Insert", "\033[2;5~", ext(146)},
    {"GNOME Terminal", "Shift+F10", "\033[21;2~", ext(93)},
    {"kitty", "Ctrl+PgDn", "\033[6;5~", ext(118)},
    {"VT220", "F1", "\033[11~", ext(f1)},
    {"VT220", "Insert", "\033[2~", ext(ins)},
    {"VT220", "PgUp", "\033[5~", ext(pgup)},
    {"VT220", "PgDn", "\033[6~", ext(pgdn)},
    {"Linux console", "F1", "\033[[A", ext(f1)},
    {"Linux console", "F5", "\033[[E", ext(f5)},
    {"Linux console", "Home", "\033[1~", ext(home)},
    {"Linux console", "End", "\033[4~", ext(end)},
    {"rxvt", "F4", "\033[14~", ext(f4)},
    {"rxvt", "Home", "\033[7~", ext(home)},
    {"rxvt", "End", "\033[8~", ext(end)},
    {"rxvt", "Ctrl+F1", "\033[11^", ext(94)},
    {"rxvt", "Ctrl+F10", "\033[21^", ext(103)},
    {"rxvt", "Ctrl+Home", "\033[7^", ext(119)},
    {"rxvt", "Ctrl+End", "\033[8^", ext(117)},
    {"rxvt", "Ctrl+PgUp", "\033[5^", ext(132)},
    {"rxvt", "Ctrl+Left", "\033Od", ext(115)},
    {"rxvt", "Ctrl+Right", "\033Oc", ext(116)},
    {"rxvt", "Shift+Right (the BIOS gives Right)", "\033[c", ext(right)},
    {"rxvt", "Shift+Left (the BIOS gives Left)", "\033[d", ext(left)},
    {"rxvt", "Ctrl+Up", "\033Oa", ext(141)},
    {"rxvt", "Ctrl+Delete", "\033[3^", ext(147)},
    {"rxvt", "Shift+F12", "\033[24$", ext(136)},
    {"tmux", "F2", "\033OQ", ext(60)},
    {"tmux", "End", "\033[4~", ext(end)},
    {"tmux", "Home", "\033[1~", ext(home)},
    {"tmux", "Ctrl+Right", "\033[1;5C", ext(116)},
    {"any", "Enter", "\r", 13},
    {"any", "Backspace", "\x7f", 8},
    {"any", "Ctrl+H", "\b", 8},
    {"any", "S", "S", 'S'},
};

TEST(TerminalKeySequences, EveryTerminalsKeyGivesItsDosCode) {
  for (const auto& c : terminal_cases) {
    // The whole queue is compared, so a sequence that gives the right key but leaves bytes behind
    // as further keys fails as well.
    EXPECT_EQ(decoded_keys(c.bytes), std::deque<KeyWord>{c.expected}) << c.terminal << " " << c.key;
  }
}

// Nothing separates the sequences, so each must end by its own bytes. ESC [[A shows the danger: if
// the second bracket ended the sequence, the A would be left as a key. Likewise the 3 after ESC
// [11^ must be a digit typed and not part of the sequence.
TEST(TerminalKeySequences, KeysArrivingTogetherStaySeparate) {
  // A burst as a fast typist or a paste sends it: sequences back to back.
  EXPECT_EQ(decoded_keys("\033[A\033OA\033[[A\033[11^3\r"),
            (std::deque<KeyWord>{ext(up), ext(up), ext(f1), ext(94), '3', 13}));
}

}  // namespace
