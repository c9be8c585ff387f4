#include "pc/terminal/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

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
  EXPECT_EQ(terminal.read(keys, true), Result::ended);
  EXPECT_EQ(terminal.read(keys, false), Result::ended);
  EXPECT_EQ(keys.size(), 2u);
}

// A pseudo-terminal in raw mode, as the terminal presentation leaves the user's
// terminal, with the erase character set as the user's stty would.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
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
    cfmakeraw(&settings);
    settings.c_cc[VERASE] = erase;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  std::deque<KeyWord> read_all(TerminalKeys& terminal, size_t count) {
    std::deque<KeyWord> keys;
    while (keys.size() < count && terminal.read(keys, true) == Result::keys) {
    }
    return keys;
  }

  int master_ = -1, slave_ = -1;
};

TEST_F(PseudoTerminal, DelAndTheEraseCharacterAreBackspace) {
  set_raw_with_erase(0x17);  // stty erase ^W
  TerminalKeys terminal(slave_, "");
  type("1\x7f" "2\x17" "3\b");
  EXPECT_EQ(read_all(terminal, 6), (std::deque<KeyWord>{'1', 8, '2', 8, '3', 8}));
}

TEST_F(PseudoTerminal, ASwitchedOffEraseCharacterIsNoBackspace) {
  set_raw_with_erase(_POSIX_VDISABLE);
  TerminalKeys terminal(slave_, "");
  type("\x7f\x17");
  EXPECT_EQ(read_all(terminal, 2), (std::deque<KeyWord>{8, 0x17}));
}

TEST_F(PseudoTerminal, AnEraseCharacterThatIsAnotherKeyKeepsItsMeaning) {
  set_raw_with_erase('\x1b');
  TerminalKeys terminal(slave_, "");
  type("\x1b[A\r");
  EXPECT_EQ(read_all(terminal, 2), (std::deque<KeyWord>{extended_key(72), 13}));
}

}  // namespace
