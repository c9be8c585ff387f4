#include "pc/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr KeyWord ext(uint8_t code) { return extended_key(code); }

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
        DecodeCase{"Shift Up has no code: Up", "\x1b[1;2A", {ext(72)}},
        DecodeCase{"lone ESC at the end", "\x1b", {27}},
        DecodeCase{"ESC then a letter", "\x1bx", {27, 'x'}},
        DecodeCase{"ESC ESC [A", "\x1b\x1b[A", {27, ext(72)}},
        DecodeCase{"unknown sequence dropped", "a\x1b[99~b", {'a', 'b'}},
        DecodeCase{"unknown final dropped", "\x1b[1;5X\x1bOz", {}},
        DecodeCase{"broken sequence as typed", "\x1b[1\n", {27, '[', '1', 13}},
        DecodeCase{"unfinished sequence flushed as typed", "\x1b[2", {27, '[', '2'}},
        DecodeCase{"ESC O alone flushed", "\x1bO", {27, 'O'}}));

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

TEST(KeyDecoder, OverlongSequenceIsDeliveredAsTyped) {
  const std::string bytes = "\x1b[" + std::string(40, '1') + "~";
  const auto keys = decode(bytes);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 27);
  EXPECT_EQ(keys.back(), '~');
}

}  // namespace
