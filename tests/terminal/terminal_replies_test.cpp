/*
 * Checks how a terminal's answers are picked out of the bytes it sends and how a way of drawing is
 * chosen. The scanner tests push whole strings through a fresh scanner, one byte at a time, and
 * compare the replies found and the bytes left over as typed keys with a table. The other tests
 * call the choice functions directly with ready-made answers, environment values or setting names,
 * so they need no real terminal.
 */
#include "pc/terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include "pc/terminal/graphics_choice.h"

namespace {

// kinds and parameters run in parallel: index i in both belongs to the i-th reply.
struct ScanResult {
  std::vector<TerminalReply::Kind> kinds;
  std::vector<std::vector<int>> parameters;
  std::string typed;
};

ScanResult scan(const std::string& bytes) {
  TerminalReplyScanner scanner;
  ScanResult result;
  for (char c : bytes) {
    // A true result means this byte completed a reply, so last() is copied before the next byte
    // goes in.
    if (scanner.feed(static_cast<uint8_t>(c))) {
      result.kinds.push_back(scanner.last().kind);
      result.parameters.push_back(scanner.last().parameters);
    }
  }
  // Input may end inside a sequence. The cut-short case expects those unfinished bytes in typed,
  // so the flush comes before take_typed.
  scanner.flush();
  result.typed = scanner.take_typed();
  return result;
}

using Kind = TerminalReply::Kind;

struct ReplyCase {
  const char* terminal;
  std::string bytes;
  std::vector<Kind> kinds;
  std::vector<std::vector<int>> parameters;
  std::string typed;
};

TEST(TerminalReplies, AnswersAreSeparatedFromTypedKeys) {
  // An empty parameter counts as 0, so "62;" gives {62, 0}. A kitty error answer has the same kind
  // as OK, and neither yields parameters.
  const ReplyCase cases[] = {
      {"xterm with sixel", "\033[?63;1;2;4;6;9;15;22c", {Kind::attributes}, {{63, 1, 2, 4, 6, 9, 15, 22}}, ""},
      {"tmux", "\033[?1;2c", {Kind::attributes}, {{1, 2}}, ""},
      {"kitty", "\033_Gi=31;OK\033\\\033[6;20;10t\033[?62;c", {Kind::kitty_graphics, Kind::cell_size, Kind::attributes},
       {{}, {6, 20, 10}, {62, 0}}, ""},
      {"kitty answering an error", "\033_Gi=31;ENOTSUPPORTED\033\\\033[?62c", {Kind::kitty_graphics, Kind::attributes},
       {{}, {62}}, ""},
      {"keys typed around the answer", "ab\033[A\033[?6cz\033OP", {Kind::attributes}, {{6}}, "ab\033[Az\033OP"},
      {"a lone Esc before the answer", "\033x\033[?1;2c", {Kind::attributes}, {{1, 2}}, "\033x"},
      {"an answer cut short", "\033[?62;4", {}, {}, "\033[?62;4"},
      {"a string that is no kitty answer", "\033_Xyz\033\\q", {}, {}, "q"},
  };
  for (const auto& c : cases) {
    const ScanResult r = scan(c.bytes);
    EXPECT_EQ(r.kinds, c.kinds) << c.terminal;
    EXPECT_EQ(r.parameters, c.parameters) << c.terminal;
    EXPECT_EQ(r.typed, c.typed) << c.terminal;
  }
}

TEST(TerminalReplies, AnOverlongStringIsDroppedAndScanningGoesOn) {
  const ScanResult r = scan("\033_G" + std::string(10000, 'x') + "\033\\k");
  EXPECT_TRUE(r.kinds.empty());
  // Only the last typed character is checked; what becomes of the overlong string's own bytes is
  // left open.
  EXPECT_EQ(r.typed.back(), 'k');
}

TEST(GraphicsChoice, FromTheTerminalsAnswers) {
  EXPECT_EQ(graphics_from_answers(true, {62}), GraphicsKind::kitty);
  // Kitty wins even when parameter 4, which otherwise selects sixel, is present.
  EXPECT_EQ(graphics_from_answers(true, {62, 4}), GraphicsKind::kitty);
  EXPECT_EQ(graphics_from_answers(false, {63, 1, 2, 4, 6}), GraphicsKind::sixel);
  EXPECT_EQ(graphics_from_answers(false, {64, 14}), GraphicsKind::half_blocks) << "14 is not 4";
  EXPECT_EQ(graphics_from_answers(false, {}), GraphicsKind::half_blocks) << "no answer";
}

struct DepthCase {
  const char* colorterm;
  const char* term;
  const char* tmux;
  ColourDepth depth;
};

TEST(GraphicsChoice, ColourDepthFromTheEnvironment) {
  // nullptr stands for an unset variable; the last row expects empty strings to count as unset
  // too.
  const DepthCase cases[] = {
      {"truecolor", "xterm-256color", nullptr, ColourDepth::true_colour},  // GNOME Terminal
      {"24bit", "xterm", nullptr, ColourDepth::true_colour},
      {nullptr, "xterm-kitty", nullptr, ColourDepth::true_colour},
      {nullptr, "foot", nullptr, ColourDepth::true_colour},
      {nullptr, "xterm-direct", nullptr, ColourDepth::true_colour},
      {nullptr, "tmux-256color", "/tmp/tmux-0/default,1,0", ColourDepth::true_colour},
      {nullptr, "xterm-256color", nullptr, ColourDepth::indexed_256},  // over ssh, COLORTERM not passed
      {nullptr, "linux", nullptr, ColourDepth::indexed_256},
      {"", nullptr, "", ColourDepth::indexed_256},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colour_depth_from_environment(c.colorterm, c.term, c.tmux), c.depth) << (c.term ? c.term : "-");
}

TEST(GraphicsChoice, ForcedBySetting) {
  EXPECT_EQ(forced_graphics("sixel"), (GraphicsChoice{GraphicsKind::sixel, ColourDepth::true_colour}));
  EXPECT_EQ(forced_graphics("kitty")->kind, GraphicsKind::kitty);
  // A colour depth name also fixes the kind to half blocks.
  EXPECT_EQ(forced_graphics("truecolour"), (GraphicsChoice{GraphicsKind::half_blocks, ColourDepth::true_colour}));
  EXPECT_EQ(forced_graphics("256"), (GraphicsChoice{GraphicsKind::half_blocks, ColourDepth::indexed_256}));
  // An unknown name gives an empty result, just as no setting does.
  EXPECT_FALSE(forced_graphics("vga"));
  EXPECT_FALSE(forced_graphics(nullptr));
}

}  // namespace
