// The terminal presentation on a pseudo-terminal: the test holds the
// terminal's side, reads what the program sends and answers or types.
#include "pc/terminal/terminal_presentation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "pc/pc.h"

namespace {

// A terminal 80 columns wide and 24 rows high whose user is the test. A thread keeps reading the
// master side, so the program does not stall on a full buffer while the test is busy. The output,
// the query and its answer are shared with that thread under mutex_.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 24;
    ioctl(master_, TIOCSWINSZ, &size);
    // Started last, when master_ is open and the members the loop uses, some declared after
    // reader_, have been constructed.
    reader_ = std::thread([this] { read_loop(); });
  }
  // The thread must be joined before the descriptors close, since it polls and reads master_. It
  // sees stop_ within about one poll time-out, 10 ms.
  ~PseudoTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  int slave() const { return slave_; }
  // Returns void because gtest's fatal assertions can only be used in functions that do.
  void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // When `query` has been sent, types `answer` (as a terminal answers).
  void answer(std::string query, std::string answer) {
    // Set this before the program can send the query: the reader looks for it only when new output
    // arrives.
    std::lock_guard lock(mutex_);
    query_ = std::move(query);
    answer_ = std::move(answer);
  }

  // Waits (at most two seconds) until the output holds `text`; returns all
  // output up to and including it, which is then taken.
  std::string take_until(std::string_view text) {
    std::unique_lock lock(mutex_);
    size_t at = std::string::npos;
    // The wait gives up the mutex, which lets the reader append. The predicate also runs before
    // the first wait, so text that has already come is found at once, and at keeps its position.
    arrived_.wait_for(lock, std::chrono::seconds(2), [&] { return (at = output_.find(text)) != std::string::npos; });
    if (at == std::string::npos) return "(not sent: " + std::string(text) + ") " + output_;
    std::string taken = output_.substr(0, at + text.size());
    output_.erase(0, at + text.size());
    return taken;
  }

 private:
  void read_loop() {
    while (!stop_) {
      struct pollfd p = {master_, POLLIN, 0};
      // A time-out or an error goes back to the loop condition, so stop_ is looked at even when
      // the program is silent.
      if (poll(&p, 1, 10) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(bytes, static_cast<size_t>(n));
      // Searches the collected output and not just the new bytes, so a query split between two
      // reads is found. Clearing it makes the answer go out once.
      if (!query_.empty() && output_.find(query_) != std::string::npos) {
        query_.clear();
        (void)!write(master_, answer_.data(), answer_.size());
      }
      arrived_.notify_all();
    }
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_, query_, answer_;
};

// Holds CPLANE_TERMINAL_GRAPHICS at a value, or unset for a null pointer, during one test. The
// tests declare it before the Pc, so it is in place when the presentation is made and outlives it.
// Afterwards the variable is unset, not put back to an earlier value.
struct Graphics {
  explicit Graphics(const char* value) {
    if (value) {
      setenv("CPLANE_TERMINAL_GRAPHICS", value, 1);
    } else {
      unsetenv("CPLANE_TERMINAL_GRAPHICS");
    }
  }
  ~Graphics() { unsetenv("CPLANE_TERMINAL_GRAPHICS"); }
};

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The start of `text`, enough to see what went wrong.
std::string start_of(const std::string& text) { return text.substr(0, 160); }

// Sets the mode first, because the loops take the width and height of the screen it gives.
void paint(Pc& pc, int mode, int colour) {
  pc.video.set_mode(mode);
  pc.video.set_colour(colour);
  for (int y = 0; y < pc.video.height(); ++y)
    for (int x = 0; x < pc.video.width(); ++x) pc.video.set_pixel(x, y);
}

TEST(TerminalPresentation, RawWhileRunningAndTheSettingsOfBeforeAfterwards) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  struct termios before;
  ASSERT_EQ(tcgetattr(terminal.slave(), &before), 0);
  {
    // The inner block ends the Pc while the pseudo-terminal is still open, so the restored
    // settings can be read from the same slave.
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    struct termios raw;
    ASSERT_EQ(tcgetattr(terminal.slave(), &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C still stops the program";
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_FALSE(raw.c_oflag & OPOST);
    paint(pc, 18, 1);
    pc.presentation().refresh(pc.monitor(), true);
    // Taking the output up to the colour reset that ends the picture leaves just what the shutdown
    // sends for the checks after the block.
    EXPECT_TRUE(contains(terminal.take_until("\033[0m"), "\033[?1049h"));
  }
  // Ended while graphics was shown: the main screen, colours and cursor are back.
  const std::string last = terminal.take_until("\033[?25h");
  EXPECT_TRUE(contains(last, "\033[?1049l")) << start_of(last);
  struct termios after;
  ASSERT_EQ(tcgetattr(terminal.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(memcmp(after.c_cc, before.c_cc, sizeof before.c_cc), 0);
}

TEST(TerminalPresentation, TextAsTextAndGraphicsInTheAlternateScreen) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.console.write("\n\tSELECT\n");
  // With output processing off, the terminal no longer turns a line feed into a new line at the
  // left edge, so the program has to send the carriage return itself.
  EXPECT_EQ(terminal.take_until("SELECT\r\n"), "\r\n\tSELECT\r\n");
  pc.console.clear();
  EXPECT_EQ(terminal.take_until("\033[2J"), "\033[H\033[2J");

  paint(pc, 18, 1);  // blue 0000AA all over
  pc.presentation().refresh(pc.monitor(), true);
  std::string drawn = terminal.take_until("\033[0m");
  EXPECT_TRUE(contains(drawn, "\033[?1049h\033[?25l")) << start_of(drawn);
  // 80 x 23 cells (the bottom row stays free) hold 61 x 46 half pixels, centred from column 10.
  EXPECT_TRUE(contains(drawn, "\033[1;10H\033[38;2;0;0;170;48;2;0;0;170m")) << start_of(drawn);
  // 46 half pixels at 4:3 give 46 * 4 / 3 = 61 columns. Of the 19 left over, 9 go to the left, so
  // drawing starts in column 10. Row 23 is the last one used, and nothing may be placed in row 24
  // or column 9.
  EXPECT_TRUE(contains(drawn, "\033[23;10H")) << start_of(drawn);
  EXPECT_FALSE(contains(drawn, "\033[24;10H")) << start_of(drawn);
  EXPECT_FALSE(contains(drawn, "\033[1;9H")) << start_of(drawn);

  pc.video.set_colour(14);  // yellow FFFF55 over the top left 20 x 10 pixels: two half pixels
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) pc.video.set_pixel(x, y);
  pc.presentation().refresh(pc.monitor(), true);
  drawn = terminal.take_until("\033[0m");
  // A half pixel covers about 10.5 x 10.4 screen pixels, so the yellow block fills the upper
  // halves of two cells. The character is the upper half block: its foreground, yellow, is the
  // upper half, and the background, still blue, the lower.
  EXPECT_EQ(drawn, "\033[1;10H\033[38;2;255;255;85;48;2;0;0;170m\xE2\x96\x80\xE2\x96\x80\033[0m")
      << "only the changed cells";

  pc.console.write("held");  // written while graphics is shown: appears back in text
  pc.video.set_mode(text_mode);
  pc.console.write("back");
  drawn = terminal.take_until("back");
  EXPECT_TRUE(contains(drawn, "\033[?1049l\033[?25hheldback")) << start_of(drawn);
}

TEST(TerminalPresentation, KeysTypedAreDecoded) {
  PseudoTerminal terminal;
  Graphics graphics("256");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  terminal.type("\033[[A\033[4~s");
  std::deque<KeyWord> keys;
  // One fetch may return fewer keys than were typed, since the bytes can arrive in pieces, so it
  // is repeated until all three are there or it reports false.
  while (keys.size() < 3 && pc.presentation().fetch_keys(keys, true)) {
  }
  EXPECT_EQ(keys, (std::deque<KeyWord>{extended_key(59), extended_key(79), 's'}));
}

TEST(TerminalPresentation, HerculesDotsInThePhosphorsColour) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  // Set only while the presentation is made, so the colour has to be read then and kept.
  setenv("CPLANE_HERCULES_COLOUR", "amber", 1);
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  unsetenv("CPLANE_HERCULES_COLOUR");
  // The standard 720 x 348 graphics set-up of the card, all dots lit.
  pc.hercules.write_port(HerculesAdapter::config_port, 3);
  // Registers 0 to 11 of the 6845 controller. Register 1 shows 0x2D = 45 characters of 16 dots,
  // 720 across; register 6 shows 0x57 = 87 rows, and register 9 gives each 3 + 1 = 4 lines, 348
  // down.
  const uint8_t registers[] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
  for (int r = 0; r < 12; ++r) {
    pc.hercules.write_port(HerculesAdapter::index_port, static_cast<uint8_t>(r));
    pc.hercules.write_port(HerculesAdapter::data_port, registers[r]);
  }
  // Bit 1 selects graphics and bit 3 turns the video on. Graphics has to be allowed through the
  // configuration port first, as done above.
  pc.hercules.write_port(HerculesAdapter::mode_port, 0x0A);
  memset(pc.hercules.memory(), 0xFF, HerculesAdapter::memory_size);
  ASSERT_EQ(pc.shown(), Pc::Shown::hercules);
  pc.presentation().refresh(pc.monitor(), true);
  const std::string drawn = terminal.take_until("\033[0m");
  // Foreground and background are both amber because the dots behind both halves of the cell are
  // lit.
  EXPECT_TRUE(contains(drawn, "38;2;255;176;0;48;2;255;176;0m")) << start_of(drawn);
}

// A terminal's reply to the queries and the bytes with which the picture must then begin.
struct ProbeCase {
  const char* terminal;
  std::string answer;  // typed when the device attributes are asked
  std::string expected_start;
};

TEST(TerminalPresentation, TheTerminalsAnswersChooseTheGraphics) {
  const ProbeCase cases[] = {
      {"sixel", "\033[?62;4;22c", "\033P0;1;0q"},
      {"kitty", "\033_Gi=31;OK\033\\\033[?62;22c", "\033_Ga=T,f=100"},
      {"neither", "\033[?1;2c", "\xE2\x96\x80"},
  };
  for (const auto& c : cases) {
    PseudoTerminal terminal;
    Graphics graphics(nullptr);
    // Prepared before the Pc is made, because the queries go out while the presentation is being
    // set up. Attribute 4 in the first reply announces sixel; the kitty reply has its own OK ahead
    // of the attributes.
    terminal.answer("\033[c", c.answer);
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    // The output taken ends with the attributes query, so finding the cell size query in it shows
    // that the size was asked for first.
    EXPECT_TRUE(contains(terminal.take_until("\033[c"), "\033[16t")) << c.terminal;
    paint(pc, 13, 2);
    pc.presentation().refresh(pc.monitor(), true);
    EXPECT_TRUE(contains(terminal.take_until(c.expected_start), c.expected_start)) << c.terminal;
  }
}

}  // namespace
