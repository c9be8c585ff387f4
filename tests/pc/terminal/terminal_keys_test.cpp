/*
 * Checks how TerminalKeys turns what it reads from a terminal into keys. Most tests use a pipe,
 * where the test decides how the bytes are split and when input ends; those about the erase
 * character need a pseudo-terminal, because a pipe has no terminal settings. Bytes read during the
 * probe go in through the constructor, together with a scanner that knows which answers may still
 * come. A read without waiting holds back an unfinished sequence, while a waiting read can settle
 * that a lone Esc is a key.
 */
#include "pc/terminal/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/key_decoder.h"
#include "decoded_keys.h"
#include "pc/terminal/signals.h"

namespace {

// The terminal's side as a pipe: bytes written here are what the user typed.
class TerminalKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void type(std::string_view bytes) { ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void hang_up() {
    close(fds_[1]);
    // Marks the end as closed so that TearDown does not close the same number twice, by when it
    // could belong to another file.
    fds_[1] = -1;
  }
  int fd() const { return fds_[0]; }

  int fds_[2] = {-1, -1};
  // read() appends and does not clear, so expectations after several reads list all the keys so
  // far.
  std::deque<KeyWord> keys;
};

using Result = TerminalKeys::Result;

TEST_F(TerminalKeysTest, WithoutWaitNothingTypedGivesNothing) {
  TerminalKeys terminal(fd(), "");
  EXPECT_EQ(terminal.read(keys, false), Result::nothing);
  EXPECT_TRUE(keys.empty());
}

// ESC [ and 24~ join to the sequence of F12, code 134.
TEST_F(TerminalKeysTest, ASequenceSplitBetweenReadsIsOneKey) {
  TerminalKeys terminal(fd(), "");
  type("\033[");
  EXPECT_EQ(terminal.read(keys, false), Result::nothing) << "the start of a sequence is held";
  type("24~");
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{extended_key(134)});
}

TEST_F(TerminalKeysTest, ALoneEscIsTheEscKeyAfterTheWait) {
  TerminalKeys terminal(fd(), "");
  type("\033");
  EXPECT_EQ(terminal.read(keys, false), Result::nothing);
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{27});
}

// The ESC O of the probe and the P typed later form F1, so the bytes given to the constructor go
// through the same decoder as those read afterwards.
TEST_F(TerminalKeysTest, BytesTypedDuringTheProbeComeFirst) {
  TerminalKeys terminal(fd(), "\033O");
  type("Pa");
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, (std::deque<KeyWord>{extended_key(59), 'a'}));
}

// Input ends in steps: first the 7, with Esc held back; then Esc, since nothing can follow it; and
// from then on Result::ended, with or without waiting, and no more keys.
TEST_F(TerminalKeysTest, HangingUpEndsInputAfterTheKeysTypedBefore) {
  TerminalKeys terminal(fd(), "");
  type("7\033");
  hang_up();
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{'7'});
  EXPECT_EQ(terminal.read(keys, true), Result::keys) << "the end of input ends the pending Esc";
  EXPECT_EQ(keys, (std::deque<KeyWord>{'7', 27}));
  EXPECT_EQ(terminal.read(keys, true), Result::ended);
  EXPECT_EQ(terminal.read(keys, false), Result::ended);
  EXPECT_EQ(keys.size(), 2u);
}

TerminalReplyScanner expecting_every_answer() {
  TerminalReplyScanner scanner;
  for (auto kind : {TerminalReply::Kind::attributes, TerminalReply::Kind::cell_size,
                    TerminalReply::Kind::kitty_graphics, TerminalReply::Kind::graphics_attribute,
                    TerminalReply::Kind::version})
    scanner.expect(kind);
  return scanner;
}

struct LateAnswerCase {
  const char* what;
  std::vector<std::string> reads;  // each read by the program on its own
  // Given as bytes rather than keys: the test runs them through decoded_keys to get the keys
  // expected.
  std::string keys;                // the bytes of the keys among them
};

TEST_F(TerminalKeysTest, AnswersThatComeAfterTheProbeAreNeverKeys) {
  // The cases place answers beside keys that begin the same way: ESC P, ESC _ and ESC [ can each
  // open an answer but are also Alt with a key, so they may be dropped only once the following
  // bytes show an answer.
  const LateAnswerCase cases[] = {
      {"the attributes alone", {"\033[?62;4c"}, ""},
      {"the version, split over three reads", {"\033P>", "|XTerm(3", "79)\033\\"}, ""},
      {"the kitty answer between two keys", {"a\033_Gi=31;OK\033\\b"}, "ab"},
      {"after an arrow, split after its ESC [", {"\033[A\033[", "?2;0;480;312S", "\033OP"}, "\033[A\033OP"},
      {"the cell size before a mouse report", {"\033[6;20;10t\033[<0;5;5M", "x"}, "x"},
      {"after an Esc read alone", {"\033", "\033[?1;2c"}, "\033"},
      {"Alt-x, then the answer", {"\033x\033[?1;2c"}, "\033x"},
      {"Shift-F4 and F5 around it", {"\033[1;2S\033[?62c\033[15~"}, "\033[1;2S\033[15~"},
      {"Alt-Shift-P, Alt-_ and Alt-[ are keys", {"\033P", "\033_", "\033[", "c"}, "\033P\033_\033[c"},
  };
  for (const auto& c : cases) {
    int fds[2];
    // Each case has its own pipe because the writing end is closed before the case is over.
    ASSERT_EQ(pipe(fds), 0);
    TerminalKeys terminal(fds[0], "", expecting_every_answer());
    std::deque<KeyWord> got;
    for (const std::string& bytes : c.reads) {
      ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
      // Reading after each write keeps the chunks apart, as they would otherwise run together in
      // the pipe. The result is not checked, since a chunk that is held back gives nothing.
      terminal.read(got, false);
    }
    // Closed before the waiting reads, so that held bytes come out and the loop stops at the end
    // of input instead of waiting for ever.
    close(fds[1]);
    while (terminal.read(got, true) == Result::keys) {
    }
    EXPECT_EQ(got, decoded_keys(c.keys)) << c.what;
    close(fds[0]);
  }
}

TEST_F(TerminalKeysTest, AnAnswerCutShortByTheProbesEndIsTakenOutWhenTheRestComes) {
  TerminalReplyScanner replies = expecting_every_answer();
  const std::string typed = replies.filter("k\033[?62");
  EXPECT_EQ(typed, "k");
  // The scanner still holds ESC [?62, which is not in typed. It has to be handed on as it is, or
  // the rest, ;4c, would be read as three keys.
  TerminalKeys terminal(fd(), typed, replies);
  type(";4cz");
  hang_up();
  while (terminal.read(keys, true) == Result::keys) {
  }
  EXPECT_EQ(keys, (std::deque<KeyWord>{'k', 'z'}));
}

// Esc could be the first byte of an awaited answer here, yet the wait must still end and give the
// key.
TEST_F(TerminalKeysTest, ALoneEscIsStillTheEscKeyAfterTheWaitWhileAnswersAreExpected) {
  TerminalKeys terminal(fd(), "", expecting_every_answer());
  type("\033");
  EXPECT_EQ(terminal.read(keys, false), Result::nothing);
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{27});
}

// Only the attributes were asked for, so the version's bytes are passed on as if typed while the
// attributes answer is taken out.
TEST_F(TerminalKeysTest, AnswersToQueriesNotSentAreTyped) {
  TerminalReplyScanner replies;
  replies.expect(TerminalReply::Kind::attributes);
  TerminalKeys terminal(fd(), "", replies);
  const std::string version = "\033P>|XTerm(379)\033\\";
  type(version + "\033[?62c");
  hang_up();
  while (terminal.read(keys, true) == Result::keys) {
  }
  EXPECT_EQ(keys, decoded_keys(version));
}

TEST_F(TerminalKeysTest, ARedrawRequestedBeforeTheWaitEndsIt) {
  const int wake = redraw_request_fd();
  ASSERT_GE(wake, 0);
  // Clears a request that may be left from before; it would end the wait without the one made
  // below.
  take_redraw_request();
  TerminalKeys terminal(fd(), "", {}, wake);
  request_redraw();  // as a signal handler does between the last look and the wait
  struct pollfd readable = {wake, POLLIN, 0};
  // The request leaves the descriptor readable, so it is noticed even when it comes before the
  // wait begins.
  ASSERT_EQ(poll(&readable, 1, 0), 1) << "a wait would not end";
  EXPECT_EQ(terminal.read(keys, true), Result::interrupted);
  EXPECT_TRUE(take_redraw_request());
  EXPECT_EQ(poll(&readable, 1, 0), 0) << "taken, the request no longer ends a wait";
  EXPECT_FALSE(take_redraw_request());
  type("q");
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{'q'});
}

// A pseudo-terminal in raw mode, as the terminal presentation leaves the user's
// terminal, with the erase character set as the user's stty would.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The slave side can be opened only after access is granted and the lock removed, so these two
    // calls come first.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void set_raw_with_erase(cc_t erase) {
    struct termios settings;
    ASSERT_EQ(tcgetattr(slave_, &settings), 0);
    // Raw mode turns off line editing, signals and echo, so the bytes written to the master reach
    // the reader at once and unchanged. The erase character is set afterwards and is then only a
    // setting for the program to look up. Each test does this before it makes its TerminalKeys.
    cfmakeraw(&settings);
    settings.c_cc[VERASE] = erase;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  std::deque<KeyWord> read_all(TerminalKeys& terminal, size_t count) {
    std::deque<KeyWord> keys;
    // The pseudo-terminal stays open, so there is no end of input to stop at: count must not
    // exceed the keys typed, or the loop goes on waiting.
    while (keys.size() < count && terminal.read(keys, true) == Result::keys) {
    }
    return keys;
  }

  int master_ = -1, slave_ = -1;
};

TEST_F(PseudoTerminal, DelAndTheEraseCharacterAreBackspace) {
  set_raw_with_erase(0x17);  // stty erase ^W
  TerminalKeys terminal(slave_, "");
  // The literals are split because a hex escape takes in every hex digit after it: \x7f2 would be
  // one escape.
  type("1\x7f" "2\x17" "3\b");
  EXPECT_EQ(read_all(terminal, 6), (std::deque<KeyWord>{'1', 8, '2', 8, '3', 8}));
}

// With erase switched off 0x17 stays the key it is, while DEL is Backspace regardless of the
// setting.
TEST_F(PseudoTerminal, ASwitchedOffEraseCharacterIsNoBackspace) {
  set_raw_with_erase(_POSIX_VDISABLE);
  TerminalKeys terminal(slave_, "");
  type("\x7f\x17");
  EXPECT_EQ(read_all(terminal, 2), (std::deque<KeyWord>{8, 0x17}));
}

// If the setting were followed here, Esc would become Backspace and the Up sequence would fall
// apart into Backspace, [ and A.
TEST_F(PseudoTerminal, AnEraseCharacterThatIsAnotherKeyKeepsItsMeaning) {
  set_raw_with_erase('\x1b');
  TerminalKeys terminal(slave_, "");
  type("\x1b[A\r");
  EXPECT_EQ(read_all(terminal, 2), (std::deque<KeyWord>{extended_key(72), 13}));
}

}  // namespace
