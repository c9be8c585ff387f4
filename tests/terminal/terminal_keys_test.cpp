/*
 * Feeds bytes through a pipe and checks which key words TerminalKeys makes of them. The tests
 * write to one end and the decoder reads the other, appending to a queue that the fixture owns. An
 * unfinished escape sequence stays in the decoder between reads, so the tests depend on when bytes
 * arrive and on whether a read waits. Closing the writing end stands for the terminal hanging up.
 */
#include "pc/terminal/terminal_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Closes the only writing end, so the reader meets end of file once the bytes before it are used
  // up. The -1 keeps TearDown from closing the descriptor twice.
  void hang_up() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fd() const { return fds_[0]; }

  int fds_[2] = {-1, -1};
  std::deque<KeyWord> keys;
};

using Result = TerminalKeys::Result;

TEST_F(TerminalKeysTest, WithoutWaitNothingTypedGivesNothing) {
  TerminalKeys terminal(fd(), "");
  EXPECT_EQ(terminal.read(keys, false), Result::nothing);
  EXPECT_TRUE(keys.empty());
}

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

TEST_F(TerminalKeysTest, BytesTypedDuringTheProbeComeFirst) {
  // The constructor's bytes are the start of a sequence whose end comes through the pipe: ESC O
  // and then P make F1, key 59, and the a after it stays a key of its own.
  TerminalKeys terminal(fd(), "\033O");
  type("Pa");
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, (std::deque<KeyWord>{extended_key(59), 'a'}));
}

TEST_F(TerminalKeysTest, HangingUpEndsInputAfterTheKeysTypedBefore) {
  TerminalKeys terminal(fd(), "");
  type("7\033");
  hang_up();
  EXPECT_EQ(terminal.read(keys, true), Result::keys);
  EXPECT_EQ(keys, std::deque<KeyWord>{'7'});
  EXPECT_EQ(terminal.read(keys, true), Result::keys) << "the end of input ends the pending Esc";
  EXPECT_EQ(keys, (std::deque<KeyWord>{'7', 27}));
  // The end is reported only after the held Esc has been delivered, and again on later reads,
  // without adding keys.
  EXPECT_EQ(terminal.read(keys, true), Result::ended);
  EXPECT_EQ(terminal.read(keys, false), Result::ended);
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
