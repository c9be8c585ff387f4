/*
 * Checks the decoder that turns terminal bytes into the key codes DOS would deliver. Bytes are fed
 * in and finished keys come out in a queue, while an escape sequence still in progress is held
 * until it ends, breaks or is flushed. One table lists byte strings with their exact keys. The
 * other tests combine terminal sequences with modifiers and take the expected codes from
 * bios_code, so decoder and BIOS table must agree.
 */
#include "pc/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_keys.h"

namespace {

constexpr KeyWord ext(uint8_t code) { return extended_key(code); }

// Uses a new decoder for each string, so nothing carries over between cases. The flush stands for
// the end of input: bytes still held as a possible sequence come out as the keys typed.
std::vector<KeyWord> decode(std::string_view bytes, bool flush = true) {
  KeyDecoder decoder;
  std::deque<KeyWord> out;
  decoder.feed(bytes, out);
  if (flush) decoder.flush(out);
  return {out.begin(), out.end()};
}

struct DecodeCase {
  const char* what;
  std::string_view bytes;
  std::vector<KeyWord> keys;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheKeys) { EXPECT_EQ(decode(GetParam().bytes), GetParam().keys) << GetParam().what; }

using namespace std::string_view_literals;

// The numbers are scan codes in decimal: 59 is 3Bh, F1. A complete but unknown sequence
// disappears, whereas one that breaks off is delivered byte by byte: in ESC [ 1 LF the LF cannot
// continue the sequence, so 27, '[' and '1' come out, followed by Enter. CR LF counts as one
// Enter, so CR CR LF LF gives three. Strings that contain NUL need the sv suffix, which keeps
// their full length.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeTable,
    testing::Values(
        DecodeCase{"plain bytes", "aS1 ", {'a', 'S', '1', ' '}},
        DecodeCase{"NUL prefix", "\0;\0O"sv, {ext(59), ext(79)}},
        DecodeCase{"NUL prefix of a NUL", "\0\0"sv, {ext(0)}},
        DecodeCase{"LF is Enter", "1\n2", {'1', 13, '2'}},
        DecodeCase{"CR LF is one Enter", "1\r\n\r\n", {'1', 13, 13}},
        DecodeCase{"CR alone, LF LF", "\r\r\n\n", {13, 13, 13}},
        DecodeCase{"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        DecodeCase{"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {ext(59), ext(60), ext(61), ext(62)}},
        DecodeCase{"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
                   {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        DecodeCase{"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
                   {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68)}},
        DecodeCase{"F11 F12", "\x1b[23~\x1b[24~", {ext(133), ext(134)}},
        DecodeCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        DecodeCase{"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
        DecodeCase{"End", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {ext(79), ext(79), ext(79), ext(79)}},
        DecodeCase{"Home", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {ext(71), ext(71), ext(71), ext(71)}},
        DecodeCase{"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
        DecodeCase{"Shift F1 xterm", "\x1b[1;2P", {ext(84)}},
        DecodeCase{"Shift F1 old xterm", "\x1bO2P", {ext(84)}},
        DecodeCase{"Ctrl Right", "\x1b[1;5C", {ext(116)}},
        DecodeCase{"Shift F5", "\x1b[15;2~", {ext(88)}},
        DecodeCase{"Alt F10 Ctrl F10", "\x1b[21;3~\x1b[21;5~", {ext(113), ext(103)}},
        DecodeCase{"Ctrl Home End PgUp PgDn", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
                   {ext(119), ext(117), ext(132), ext(118)}},
        DecodeCase{"modified F11 F12", "\x1b[23;2~\x1b[24;5~\x1b[24;3~", {ext(135), ext(138), ext(140)}},
        DecodeCase{"Ctrl Shift F1 is Ctrl F1", "\x1b[1;6P", {ext(94)}},
        DecodeCase{"Ctrl F2 xterm", "\x1b[1;5Q", {ext(95)}},
        DecodeCase{"Shift Up is Up", "\x1b[1;2A", {ext(72)}},
        DecodeCase{"Ctrl Up Down, Alt Left", "\x1b[1;5A\x1b[1;5B\x1b[1;3D", {ext(141), ext(145), ext(155)}},
        DecodeCase{"Ctrl Ins Del, Alt PgUp", "\x1b[2;5~\x1b[3;5~\x1b[5;3~", {ext(146), ext(147), ext(153)}},
        DecodeCase{"rxvt Ctrl Up, Ctrl Ins", "\x1bOa\x1b[2^", {ext(141), ext(146)}},
        DecodeCase{"lone ESC at the end", "\x1b", {27}},
        DecodeCase{"ESC then a letter", "\x1bx", {27, 'x'}},
        DecodeCase{"ESC ESC [A", "\x1b\x1b[A", {27, ext(72)}},
        DecodeCase{"unknown sequence dropped", "a\x1b[99~b", {'a', 'b'}},
        DecodeCase{"unknown final dropped", "\x1b[1;5X\x1bOz", {}},
        DecodeCase{"broken sequence as typed", "\x1b[1\n", {27, '[', '1', 13}},
        DecodeCase{"unfinished sequence flushed as typed", "\x1b[2", {27, '[', '2'}},
        DecodeCase{"ESC O alone flushed", "\x1bO", {27, 'O'}}));

// The sequences terminals send for each PC key; "#" stands for the modifier
// parameter in the modified form.
struct TerminalKey {
  PcKey key;
  std::string_view plain, modified;
};
// The leading ESC is left out and added by with_esc. A key appears once for each form terminals
// use, so several rows share a key or a plain form. Rows whose plain form ends in ~ also feed the
// rxvt test, and each modified form must contain one "#".
constexpr TerminalKey xterm_keys[] = {
    {PcKey::f1, "OP", "[1;#P"},       {PcKey::f2, "OQ", "[1;#Q"},       {PcKey::f3, "OR", "[1;#R"},
    {PcKey::f4, "OS", "[1;#S"},       {PcKey::f1, "OP", "O#P"},         {PcKey::f4, "OS", "O#S"},
    {PcKey::f1, "[11~", "[11;#~"},    {PcKey::f2, "[12~", "[12;#~"},    {PcKey::f3, "[13~", "[13;#~"},
    {PcKey::f4, "[14~", "[14;#~"},    {PcKey::f5, "[15~", "[15;#~"},    {PcKey::f6, "[17~", "[17;#~"},
    {PcKey::f7, "[18~", "[18;#~"},    {PcKey::f8, "[19~", "[19;#~"},    {PcKey::f9, "[20~", "[20;#~"},
    {PcKey::f10, "[21~", "[21;#~"},   {PcKey::f11, "[23~", "[23;#~"},   {PcKey::f12, "[24~", "[24;#~"},
    {PcKey::up, "[A", "[1;#A"},       {PcKey::down, "[B", "[1;#B"},     {PcKey::right, "[C", "[1;#C"},
    {PcKey::left, "[D", "[1;#D"},     {PcKey::up, "OA", "[1;#A"},       {PcKey::left, "OD", "[;#D"},
    {PcKey::home, "[H", "[1;#H"},     {PcKey::end, "[F", "[1;#F"},      {PcKey::home, "OH", "[1;#H"},
    {PcKey::end, "OF", "[1;#F"},      {PcKey::home, "[1~", "[1;#~"},    {PcKey::insert, "[2~", "[2;#~"},
    {PcKey::del, "[3~", "[3;#~"},     {PcKey::end, "[4~", "[4;#~"},     {PcKey::page_up, "[5~", "[5;#~"},
    {PcKey::page_down, "[6~", "[6;#~"}, {PcKey::home, "[7~", "[7;#~"},  {PcKey::end, "[8~", "[8;#~"},
};

// A code of 0 means that the key has none with these modifiers, and then the decoder must deliver
// nothing.
std::vector<KeyWord> expected(PcKey key, HeldModifiers held) {
  const KeyWord code = bios_code(key, held);
  return code ? std::vector<KeyWord>{code} : std::vector<KeyWord>{};
}

std::string with_esc(std::string_view after_esc) {
  std::string bytes(1, '\x1b');
  bytes.append(after_esc);
  return bytes;
}

// xterm's parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); Meta is no PC key.
TEST(KeyDecoder, EveryXtermModifierGivesTheBiosTablesCode) {
  for (const TerminalKey& k : xterm_keys) {
    EXPECT_EQ(decode(with_esc(k.plain)), expected(k.key, 0)) << k.plain;
    // 1 to 16 covers every combination of the four modifier bits, and 1 means none held. Parameter
    // 6 is 1 + Shift 1 + Ctrl 4. The Meta bit is left out of held, so 9 must give the same key as
    // 1.
    for (int parameter = 1; parameter <= 16; ++parameter) {
      const int bits = parameter - 1;
      const HeldModifiers held = static_cast<HeldModifiers>((bits & 1 ? held_shift : 0) |
                                                            (bits & 2 ? held_alt : 0) | (bits & 4 ? held_ctrl : 0));
      const std::string_view pattern(k.modified);
      const size_t mark = pattern.find('#');
      // Puts the number in the place of "#": with parameter 5, "[1;#P" becomes "[1;5P".
      std::string sequence(pattern.substr(0, mark));
      sequence.append(std::to_string(parameter)).append(pattern.substr(mark + 1));
      EXPECT_EQ(decode(with_esc(sequence)), expected(k.key, held)) << sequence;
    }
  }
}

// rxvt marks Shift, Ctrl and both by the final byte of ESC [ n ~, and sends
// the arrows with Shift or Ctrl in lower case.
TEST(KeyDecoder, EveryRxvtModifiedSequenceGivesTheBiosTablesCode) {
  const struct {
    char final;
    HeldModifiers held;
  } finals[] = {{'~', 0}, {'$', held_shift}, {'^', held_ctrl}, {'@', held_ctrl | held_shift}};
  for (const TerminalKey& k : xterm_keys) {
    // rxvt changes the final byte of numbered sequences only, so forms such as "OP" and "[A" are
    // passed over. For the rest "[5~" becomes "[5^" with Ctrl.
    if (k.plain.back() != '~') continue;
    for (const auto& f : finals) {
      std::string sequence(k.plain);
      sequence.back() = f.final;
      EXPECT_EQ(decode(with_esc(sequence)), expected(k.key, f.held)) << sequence;
    }
  }
  // The introducer tells the modifier: a lower-case letter after "[" means Shift and after "O"
  // means Ctrl. "[Z" is the back tab, Shift+Tab.
  const struct {
    std::string_view after_esc;
    PcKey key;
    HeldModifiers held;
  } arrows[] = {
      {"[a", PcKey::up, held_shift},   {"[b", PcKey::down, held_shift}, {"[c", PcKey::right, held_shift},
      {"[d", PcKey::left, held_shift}, {"Oa", PcKey::up, held_ctrl},    {"Ob", PcKey::down, held_ctrl},
      {"Oc", PcKey::right, held_ctrl}, {"Od", PcKey::left, held_ctrl},  {"[Z", PcKey::tab, held_shift},
  };
  for (const auto& a : arrows) EXPECT_EQ(decode(with_esc(a.after_esc)), expected(a.key, a.held)) << a.after_esc;
}

// "$" has two roles. After a plain number it is the final byte, so ESC [ 5 $ is a whole
// Shift+PgUp, 73, and the a is a key of its own. In a sequence with "?" it is an intermediate byte
// and the sequence runs on to y.
TEST(KeyDecoder, RxvtShiftFinalEndsOnlyANumberedSequence) {
  EXPECT_EQ(decode("\x1b[5$a"), (std::vector<KeyWord>{ext(73), 'a'}));
  EXPECT_EQ(decode("\x1b[?1$yb"), std::vector<KeyWord>{'b'}) << "a reply with an intermediate $ is dropped whole";
}

TEST(KeyDecoder, BackspaceBytesGiveBackspace) {
  // The constructor's string lists the bytes that count as back space, here DEL and Ctrl+W.
  KeyDecoder decoder(std::string("\x7f\x17"));
  std::deque<KeyWord> out;
  // The literal is split because a digit directly after a \x escape would become part of it. The
  // last DEL arrives inside an unfinished sequence: ESC and [ are delivered as typed, and the DEL
  // still becomes 8.
  decoder.feed("1\x7f" "2\x17" "3\b\x1b[\x7f", out);
  decoder.flush(out);
  EXPECT_EQ(std::vector<KeyWord>(out.begin(), out.end()),
            (std::vector<KeyWord>{'1', 8, '2', 8, '3', 8, 27, '[', 8}));
  EXPECT_EQ(decode("\x7f"), std::vector<KeyWord>{0x7F}) << "without them DEL is the character 127";
}

// A terminal read can end in the middle of a sequence. ESC [ 2 yields no key and pending() reports
// it; the later "4~" completes ESC [ 24 ~, which is F12, 134.
TEST(KeyDecoder, HoldsBytesUntilTheSequenceEnds) {
  KeyDecoder decoder;
  std::deque<KeyWord> out;
  decoder.feed("\x1b[2", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed("4~", out);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(std::vector<KeyWord>(out.begin(), out.end()), std::vector<KeyWord>{ext(134)});
}

// A sequence that grows too long is given up and delivered as typed instead of being held without
// limit. Only the first and last keys are checked, so the exact limit is not fixed here.
TEST(KeyDecoder, OverlongSequenceIsDeliveredAsTyped) {
  const std::string bytes = "\x1b[" + std::string(40, '1') + "~";
  const auto keys = decode(bytes);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 27);
  EXPECT_EQ(keys.back(), '~');
}

}  // namespace
