/*
 * Feeds terminal input to TerminalReplyScanner and checks that answers are taken out while typed
 * keys come through unchanged and in order, then checks how graphics and colour depth are chosen
 * from such answers and from settings. A scanner is first told with expect() which answers may
 * come; input then goes in byte by byte through feed() or in chunks through filter(). An
 * unfinished sequence is held inside the scanner until more bytes decide it or flush() gives it up
 * as typed.
 */
#include "pc/terminal/terminal_replies.h"

#include <gtest/gtest.h>

#include "pc/terminal/graphics_choice.h"

namespace {

// The three vectors run in parallel, one entry for each answer in order of arrival; typed collects
// the bytes that belong to no answer.
struct ScanResult {
  std::vector<TerminalReply::Kind> kinds;
  std::vector<std::vector<int>> parameters;
  std::vector<std::string> texts;
  std::string typed;
};

using Kind = TerminalReply::Kind;

// The order matters: OnlyTheAnswersToTheQueriesSentAreTakenOut pairs these with its answers by
// index.
constexpr Kind every_kind[] = {Kind::attributes, Kind::cell_size, Kind::kitty_graphics, Kind::graphics_attribute,
                               Kind::version};

TerminalReplyScanner expecting(std::initializer_list<Kind> kinds) {
  TerminalReplyScanner scanner;
  for (Kind kind : kinds) scanner.expect(kind);
  return scanner;
}

TerminalReplyScanner expecting_every_answer() {
  TerminalReplyScanner scanner;
  for (Kind kind : every_kind) scanner.expect(kind);
  return scanner;
}

// The scanner is taken by value and the default argument is built anew for each call, so no held
// bytes pass from one case to the next.
ScanResult scan(const std::string& bytes, TerminalReplyScanner scanner = expecting_every_answer()) {
  ScanResult result;
  for (char c : bytes) {
    // feed() returns true on the byte that completes an answer, and last() is copied at once,
    // before a later answer can take its place.
    if (scanner.feed(static_cast<uint8_t>(c))) {
      result.kinds.push_back(scanner.last().kind);
      result.parameters.push_back(scanner.last().parameters);
      result.texts.push_back(scanner.last().text);
    }
  }
  // Input may end inside a sequence, as in "an answer cut short". Without the flush those bytes
  // would still be held and missing from typed.
  scanner.flush();
  result.typed = scanner.take_typed();
  return result;
}

struct ReplyCase {
  const char* terminal;
  std::string bytes;
  std::vector<Kind> kinds;
  std::vector<std::vector<int>> parameters;
  std::string typed;
};

// The final letter alone does not make an answer: attributes need the '?' right after ESC [, and a
// size report needs 6 as its first parameter, so 4;600;800t stays typed. An empty parameter reads
// as 0, which makes 62; into {62, 0}. An ESC inside an unfinished sequence releases what was held
// as typed and starts afresh: ESC [1 ESC [?62c gives the typed ESC [1 and the answer {62}.
TEST(TerminalReplies, AnswersAreSeparatedFromTypedKeys) {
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
      {"a string that is no kitty answer", "\033_Xyz\033\\q", {}, {}, "\033_Xyz\033\\q"},
      {"Alt-_, then a key", "\033_x", {}, {}, "\033_x"},
      {"attributes without the '?' of an answer", "\033[62;4c", {}, {}, "\033[62;4c"},
      {"a '?' that is not the first", "\033[6?2c", {}, {}, "\033[6?2c"},
      {"a window size, not the cell size asked for", "\033[4;600;800t", {}, {}, "\033[4;600;800t"},
      {"Alt-[ then c", "\033[c", {}, {}, "\033[c"},
      {"a mouse report", "\033[<0;5;7M", {}, {}, "\033[<0;5;7M"},
      {"an answer right after a cut-short sequence", "\033[1\033[?62c", {Kind::attributes}, {{62}}, "\033[1"},
      {"xterm's version and sixel geometries", "\033P>|XTerm(379)\033\\\033[?2;0;480;312S\033[?2;0;1000;1000S",
       {Kind::version, Kind::graphics_attribute, Kind::graphics_attribute}, {{}, {2, 0, 480, 312}, {2, 0, 1000, 1000}},
       ""},
      {"tmux's version", "\033P>|tmux 3.3a\033\\", {Kind::version}, {{}}, ""},
      {"an empty version", "\033P>|\033\\", {Kind::version}, {{}}, ""},
      {"Shift-F4 is a key, not an answer", "\033[1;2S", {}, {}, "\033[1;2S"},
      {"Alt-Shift-P, then a key", "\033Px", {}, {}, "\033Px"},
      {"Alt-Shift-P, Alt-x", "\033P\033x", {}, {}, "\033P\033x"},
      {"Alt-Shift-P before the answer", "\033P\033[?62c", {Kind::attributes}, {{62}}, "\033P"},
      {"a string after ESC P > that is no version", "\033P>x\033[?62c", {Kind::attributes}, {{62}}, "\033P>x"},
      {"another device control string", "\033P1$r0m\033\\", {}, {}, "\033P1$r0m\033\\"},
  };
  for (const auto& c : cases) {
    const ScanResult r = scan(c.bytes);
    EXPECT_EQ(r.kinds, c.kinds) << c.terminal;
    EXPECT_EQ(r.parameters, c.parameters) << c.terminal;
    EXPECT_EQ(r.typed, c.typed) << c.terminal;
  }
}

// An attributes answer after a version has an empty text, so the version must not linger in
// last().
TEST(TerminalReplies, AVersionAnswerKeepsItsText) {
  const struct {
    std::string bytes;
    std::vector<std::string> texts;
  } cases[] = {
      {"\033P>|XTerm(379)\033\\", {"XTerm(379)"}},
      {"\033P>|kitty(0.26.5)\033\\\033[?62;c", {"kitty(0.26.5)", ""}},
      {"\033P>|\033\\", {""}},
  };
  // The label leaves out the leading ESC, so a failure message does not open a control string on
  // the terminal that shows it.
  for (const auto& c : cases) EXPECT_EQ(scan(c.bytes).texts, c.texts) << c.bytes.substr(1);
}

// Tries each of the five answers against a scanner expecting just one kind. Only the pair with
// equal indices is taken out, leaving "ab"; in the others the whole answer comes through between a
// and b.
TEST(TerminalReplies, OnlyTheAnswersToTheQueriesSentAreTakenOut) {
  const std::string answers[] = {"\033[?62;4c", "\033[6;20;10t", "\033_Gi=31;OK\033\\", "\033[?2;0;480;312S",
                                 "\033P>|XTerm(379)\033\\"};
  for (size_t sent = 0; sent < std::size(every_kind); ++sent) {
    for (size_t i = 0; i < std::size(answers); ++i) {
      const ScanResult r = scan("a" + answers[i] + "b", expecting({every_kind[sent]}));
      const bool asked = i == sent;
      EXPECT_EQ(r.kinds.size(), asked ? 1u : 0u) << answers[i].substr(1) << " with query " << sent;
      EXPECT_EQ(r.typed, asked ? "ab" : "a" + answers[i] + "b") << answers[i].substr(1) << " with query " << sent;
    }
  }
}

// With nothing expected, even a lone ESC comes out of the same call, so the Esc key is not
// delayed. The next chunk would complete an attributes answer, yet it is typed too.
TEST(TerminalReplies, WithoutQueriesEveryByteIsTypedAtOnce) {
  TerminalReplyScanner scanner;
  EXPECT_EQ(scanner.filter("\033"), "\033");
  EXPECT_FALSE(scanner.pending());
  EXPECT_EQ(scanner.filter("[?62c"), "[?62c");
}

// The first call returns x and holds ESC P >. The second only adds to the held bytes. The third
// completes the version, which is left out of the result, returns y and holds the new ESC [ until
// the flush.
TEST(TerminalReplies, AnAnswerSplitAcrossReadsIsHeldUntilWholeOrGivenUp) {
  TerminalReplyScanner scanner = expecting_every_answer();
  EXPECT_EQ(scanner.filter("x\033P>"), "x");
  EXPECT_TRUE(scanner.pending());
  EXPECT_EQ(scanner.filter("|XTe"), "");
  EXPECT_EQ(scanner.filter("rm(379)\033\\y\033["), "y");
  EXPECT_TRUE(scanner.pending());
  scanner.flush();  // input paused: Alt-[ after all
  EXPECT_FALSE(scanner.pending());
  EXPECT_EQ(scanner.take_typed(), "\033[");
}

// Only the last typed byte is checked, so the test leaves open how much of the long string comes
// out as typed. What counts is that the k after the terminator is read as a key again.
TEST(TerminalReplies, AnOverlongStringIsDroppedAndScanningGoesOn) {
  const ScanResult r = scan("\033_G" + std::string(10000, 'x') + "\033\\k");
  EXPECT_TRUE(r.kinds.empty());
  EXPECT_EQ(r.typed.back(), 'k');
}

// A kitty answer wins even when the attributes list 4. Without one, a parameter equal to 4 means
// sixel; parameters are compared as whole numbers, so neither 64 nor 14 counts.
TEST(GraphicsChoice, FromTheTerminalsAnswers) {
  EXPECT_EQ(graphics_from_answers(true, {62}), GraphicsKind::kitty);
  EXPECT_EQ(graphics_from_answers(true, {62, 4}), GraphicsKind::kitty);
  EXPECT_EQ(graphics_from_answers(false, {63, 1, 2, 4, 6}), GraphicsKind::sixel);
  EXPECT_EQ(graphics_from_answers(false, {64, 14}), GraphicsKind::half_blocks) << "14 is not 4";
  EXPECT_EQ(graphics_from_answers(false, {}), GraphicsKind::half_blocks) << "no answer";
}

// In the first three fields nullptr stands for a variable that is not set, and "" for one set to
// nothing.
struct DepthCase {
  const char* colorterm;
  const char* term;
  const char* tmux;
  const char* version;  // the answer to the version query
  ColourDepth depth;
};

// One sign of true colour is enough, from any of the four inputs. A version counts only when more
// than the bare name is there: XTerm(379) does, XTerm does not. An empty COLORTERM or TMUX is no
// sign.
TEST(GraphicsChoice, ColourDepthFromTheEnvironment) {
  const DepthCase cases[] = {
      {"truecolor", "xterm-256color", nullptr, "", ColourDepth::true_colour},  // GNOME Terminal
      {"24bit", "xterm", nullptr, "", ColourDepth::true_colour},
      {nullptr, "xterm-kitty", nullptr, "", ColourDepth::true_colour},
      {nullptr, "foot", nullptr, "", ColourDepth::true_colour},
      {nullptr, "xterm-direct", nullptr, "", ColourDepth::true_colour},
      {nullptr, "tmux-256color", "/tmp/tmux-0/default,1,0", "", ColourDepth::true_colour},
      // Debian's xterm: TERM=xterm-256color, no COLORTERM, but its version answer.
      {nullptr, "xterm-256color", nullptr, "XTerm(379)", ColourDepth::true_colour},
      {nullptr, "xterm-256color", nullptr, "kitty(0.26.5)", ColourDepth::true_colour},  // over ssh
      {nullptr, "xterm-256color", nullptr, "foot(1.13.1)", ColourDepth::true_colour},
      {nullptr, "xterm-256color", nullptr, "WezTerm 20230408-112425-69ae8472", ColourDepth::true_colour},
      {nullptr, "screen", nullptr, "tmux 3.3a", ColourDepth::true_colour},  // tmux reached over ssh
      {nullptr, "xterm-256color", nullptr, "", ColourDepth::indexed_256},  // over ssh, COLORTERM not passed
      {nullptr, "xterm-256color", nullptr, "XTerm", ColourDepth::indexed_256},  // not an answer's form
      {nullptr, "xterm-256color", nullptr, "tmux", ColourDepth::indexed_256},
      {nullptr, "linux", nullptr, "", ColourDepth::indexed_256},
      {"", nullptr, "", "", ColourDepth::indexed_256},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colour_depth_from_settings(c.colorterm, c.term, c.tmux, c.version), c.depth)
        << (c.term ? c.term : "-") << " " << c.version;
}

// "truecolour" and "256" both force half blocks and differ only in depth. An unknown name and a
// missing setting both give no choice.
TEST(GraphicsChoice, ForcedBySetting) {
  EXPECT_EQ(forced_graphics("sixel"), (GraphicsChoice{GraphicsKind::sixel, ColourDepth::true_colour}));
  EXPECT_EQ(forced_graphics("kitty")->kind, GraphicsKind::kitty);
  EXPECT_EQ(forced_graphics("truecolour"), (GraphicsChoice{GraphicsKind::half_blocks, ColourDepth::true_colour}));
  EXPECT_EQ(forced_graphics("256"), (GraphicsChoice{GraphicsKind::half_blocks, ColourDepth::indexed_256}));
  EXPECT_FALSE(forced_graphics("vga"));
  EXPECT_FALSE(forced_graphics(nullptr));
}

}  // namespace
