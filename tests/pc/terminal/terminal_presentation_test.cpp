// The terminal presentation on a pseudo-terminal: the test holds the
// terminal's side, reads what the program sends and answers or types.
#include "pc/terminal/terminal_presentation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <cstring>
#include <optional>
#include <thread>

#include "pc/pc.h"
#include "pc/terminal/mouse_reports.h"
#include "pc/terminal/signals.h"
#include "pc/user_message.h"

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The presentation on `in_fd` and `out_fd` with the settings the start-up would
// read now: the cases set them as a user does, in the environment.
std::unique_ptr<Presentation> make_terminal_presentation_on(int in_fd, int out_fd) {
  TerminalSettings settings;
  settings.term = variable("TERM");
  settings.colorterm = variable("COLORTERM");
  settings.tmux = variable("TMUX");
  settings.graphics = variable("CPLANE_TERMINAL_GRAPHICS");
  return ::make_terminal_presentation_on(in_fd, out_fd, settings);
}

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns = 80, int rows = 24) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    set_size(columns, rows);
    reader_ = std::thread([this] { read_loop(); });
  }
  // The terminal's own window-size call, as a terminal makes it on a resize.
  void set_size(int columns, int rows) {
    struct winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  ~PseudoTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }

  int slave() const { return slave_; }
  void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // When `query` has been sent, types `answer` (as a terminal answers).
  void answer(std::string query, std::string answer) {
    std::lock_guard lock(mutex_);
    query_ = std::move(query);
    answer_ = std::move(answer);
  }

  // Waits (at most `deadline`) until the output holds `text`; returns all
  // output up to and including it, which is then taken. Without it, what was
  // sent after "(not sent) ", which cannot hold `text`.
  std::string take_until(std::string_view text, std::chrono::milliseconds deadline = std::chrono::minutes(1)) {
    std::unique_lock lock(mutex_);
    size_t at = std::string::npos;
    arrived_.wait_for(lock, deadline, [&] { return (at = output_.find(text)) != std::string::npos; });
    if (at == std::string::npos) return "(not sent) " + output_;
    std::string taken = output_.substr(0, at + text.size());
    output_.erase(0, at + text.size());
    return taken;
  }

 private:
  void read_loop() {
    while (!stop_) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) continue;
      std::lock_guard lock(mutex_);
      output_.append(bytes, static_cast<size_t>(n));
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
  EXPECT_EQ(terminal.take_until("SELECT\r\n"), "\r\n\tSELECT\r\n");
  pc.console.clear();
  EXPECT_EQ(terminal.take_until("\033[2J"), "\033[H\033[2J");

  paint(pc, 18, 1);  // blue 0000AA all over
  pc.presentation().refresh(pc.monitor(), true);
  std::string drawn = terminal.take_until("\033[0m");
  EXPECT_TRUE(contains(drawn, "\033[?1049h\033[?25l")) << start_of(drawn);
  // 80 x 23 cells (the bottom row stays free) hold 61 x 46 half pixels, centred from column 10.
  EXPECT_TRUE(contains(drawn, "\033[1;10H\033[38;2;0;0;170;48;2;0;0;170m")) << start_of(drawn);
  EXPECT_TRUE(contains(drawn, "\033[23;10H")) << start_of(drawn);
  EXPECT_FALSE(contains(drawn, "\033[24;10H")) << start_of(drawn);
  EXPECT_FALSE(contains(drawn, "\033[1;9H")) << start_of(drawn);

  pc.video.set_colour(14);  // yellow FFFF55 over the top left 20 x 10 pixels: two half pixels
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) pc.video.set_pixel(x, y);
  pc.presentation().refresh(pc.monitor(), true);
  drawn = terminal.take_until("\033[0m");
  EXPECT_EQ(drawn, "\033[1;10H\033[38;2;255;255;85;48;2;0;0;170m\xE2\x96\x80\xE2\x96\x80\033[0m")
      << "only the changed cells";

  pc.console.write("held");  // written while graphics is shown: appears back in text
  pc.video.set_mode(text_mode);
  pc.console.write("back");
  drawn = terminal.take_until("back");
  EXPECT_TRUE(contains(drawn, "\033[?1049l\033[?25hheldback")) << start_of(drawn);
}

struct TypedTextCase {
  const char* what;
  std::string_view typed;  // written to the console a byte at a time, as the echo writes it
  std::string_view sent;
};

// What a user typed in a UTF-8 terminal comes back as it was; a C1 control or
// a byte that is not UTF-8 never reaches the terminal as a control.
TEST(TerminalPresentation, TypedTextIsSentAsUtf8WithoutC1Controls) {
  const TypedTextCase cases[] = {
      {"two bytes", "\xC3\xA9", "\xC3\xA9"},
      {"three bytes, the second below 0xA0", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"U+00A0, just past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"the raw C1 byte CSI", "\x9B" "2J", "\xEF\xBF\xBD" "2J"},
      {"the raw C1 byte ST", "\x9C", "\xEF\xBF\xBD"},
      {"CSI in UTF-8", "\xC2\x9B" "2J", "\xEF\xBF\xBD\xEF\xBF\xBD" "2J"},
      {"U+0080 in UTF-8", "\xC2\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"U+009F in UTF-8", "\xC2\x9F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a Latin-1 byte before ASCII", "\xE9x", "\xEF\xBF\xBDx"},
      {"a character cut short by a new line", "\xE2\x82\n", "\xEF\xBF\xBD\xEF\xBF\xBD\r\n"},
      {"an overlong form of ESC", "\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a byte that starts nothing", "\xFF", "\xEF\xBF\xBD"},
  };
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  for (const TypedTextCase& c : cases) {
    pc.console.write("[");
    for (char byte : c.typed) pc.console.write(std::string_view(&byte, 1));
    pc.console.write("]");
    std::string wanted = "[";  // appended piece by piece: GCC 12 warns at -O3 about the concatenation
    wanted += c.sent;
    wanted += "]";
    EXPECT_EQ(terminal.take_until("]"), wanted) << c.what;
  }

  // The text screen drawn again from the PC's cells, each row on its own.
  pc.console.clear();
  pc.console.write("a\xC2\x9B" "b\xC3\xA9" "c\xE2\x82");
  terminal.take_until("c");
  pc.presentation().refresh(pc.monitor(), true);
  request_redraw();
  std::deque<KeyWord> keys;
  pc.presentation().fetch_keys(keys, false);
  EXPECT_EQ(terminal.take_until("\033[1;10H"),
            "\033[0m\033[H\033[2J\033[1;1Ha\xEF\xBF\xBD\xEF\xBF\xBD" "b\xC3\xA9" "c\xEF\xBF\xBD\xEF\xBF\xBD\033[1;10H");
}

TEST(TerminalPresentation, KeysTypedAreDecoded) {
  PseudoTerminal terminal;
  Graphics graphics("256");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  terminal.type("\033[[A\033[4~s");
  std::deque<KeyWord> keys;
  while (keys.size() < 3 && pc.presentation().fetch_keys(keys, true)) {
  }
  EXPECT_EQ(keys, (std::deque<KeyWord>{extended_key(59), extended_key(79), 's'}));
}

TEST(TerminalPresentation, HerculesDotsInThePhosphorsColour) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  PcSettings amber;
  amber.phosphor = {0xFF, 0xB0, 0x00};
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), amber);
  // The standard 720 x 348 graphics set-up of the card, all dots lit.
  pc.hercules.write_port(HerculesAdapter::config_port, 3);
  const uint8_t registers[] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
  for (int r = 0; r < 12; ++r) {
    pc.hercules.write_port(HerculesAdapter::index_port, static_cast<uint8_t>(r));
    pc.hercules.write_port(HerculesAdapter::data_port, registers[r]);
  }
  pc.hercules.write_port(HerculesAdapter::mode_port, 0x0A);
  memset(pc.hercules.memory(), 0xFF, HerculesAdapter::memory_size);
  ASSERT_EQ(pc.shown(), Pc::Shown::hercules);
  pc.presentation().refresh(pc.monitor(), true);
  const std::string drawn = terminal.take_until("\033[0m");
  EXPECT_TRUE(contains(drawn, "38;2;255;176;0;48;2;255;176;0m")) << start_of(drawn);
}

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
    terminal.answer("\033[c", c.answer);
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    EXPECT_TRUE(contains(terminal.take_until("\033[c"), "\033[16t")) << c.terminal;
    paint(pc, 13, 2);
    pc.presentation().refresh(pc.monitor(), true);
    EXPECT_TRUE(contains(terminal.take_until(c.expected_start), c.expected_start)) << c.terminal;
  }
}

// An environment variable set (or unset, with null) for one test.
class Setting {
 public:
  Setting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Setting() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Standard error sent to `fd` while it lives.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
  ~StandardErrorTo() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// What a pipe holds now.
std::string drain(int fd) {
  std::string text;
  char bytes[4096];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    text.append(bytes, static_cast<size_t>(n));
  }
  return text;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// Stripes of all sixteen colours, seven pixels wide: every colour in every band.
void paint_stripes(Pc& pc) {
  pc.video.set_mode(18);
  for (int x = 0; x < pc.video.width(); ++x) {
    pc.video.set_colour(x / 7 % 16);
    for (int y = 0; y < pc.video.height(); ++y) pc.video.set_pixel(x, y);
  }
}

// A terminal that claims 65535 x 65535 cells (the kernel lets it): the
// picture stays within its caps, memory within a few tens of megabytes, and a
// key typed is answered. Each kind runs in a child process of its own, so that
// its peak is its own; the child is made before any thread, and this process
// holds the terminal's side without one.
TEST(TerminalPresentation, AHugeTerminalCostsNoMoreThanAPictureOfTheCaps) {
  for (const char* kind : {"truecolour", "256", "sixel", "kitty"}) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct winsize size = {};
    size.ws_col = size.ws_row = 65535;
    ioctl(master, TIOCSWINSZ, &size);
    Graphics graphics(kind);
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
      }
      const long before = status_kib("VmRSS:");
      bool answered = false;
      {
        Pc pc(make_terminal_presentation_on(slave, slave), {});
        paint_stripes(pc);
        pc.presentation().refresh(pc.monitor(), true);
        std::deque<KeyWord> keys;
        while (keys.empty() && pc.presentation().fetch_keys(keys, true)) {
        }
        answered = keys == std::deque<KeyWord>{'s'};
      }
      const long grown[2] = {answered ? 1 : 0, status_kib("VmHWM:") - before};
      (void)!write(result[1], grown, sizeof grown);
      _exit(0);
    }
    close(result[1]);
    // The terminal's side: takes all output, types the key once the picture
    // has begun, until the child ends (at most a minute).
    std::string seen;
    bool typed = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << kind << ": still running after a minute";
        break;
      }
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char bytes[1 << 16];
      const ssize_t n = read(master, bytes, sizeof bytes);
      if (n <= 0 || typed) continue;
      seen.append(bytes, static_cast<size_t>(n));
      if (contains(seen, "\033[?1049h")) {
        typed = true;
        ASSERT_EQ(write(master, "s", 1), 1);
      }
      if (seen.size() > 4096) seen.erase(0, seen.size() - 16);
    }
    long grown[2] = {0, 0};
    EXPECT_EQ(read(result[0], grown, sizeof grown), ssize_t(sizeof grown)) << kind;
    for (int fd : {result[0], slave, master}) close(fd);
    EXPECT_TRUE(typed) << kind << ": no picture";
    EXPECT_EQ(grown[0], 1) << kind << ": the key typed was not answered";
    EXPECT_LT(grown[1], 48 * 1024) << kind << ": " << grown[1] << " KiB more at the peak";
  }
}

TEST(TerminalPresentation, ACellSizeBeyondBeliefIsIgnored) {
  const struct {
    const char* answer;
    const char* raster;  // the sixel's size
  } cases[] = {
      // 80 x 23 cells of the default 8 x 16 pixels: 640 x 368, 4:3 within.
      {"\033[6;1000000;1000000t\033[?62;4c", "\"1;1;491;368"},
      {"\033[6;0;0t\033[?62;4c", "\"1;1;491;368"},
      {"\033[6;513;10t\033[?62;4c", "\"1;1;491;368"},
      // Cells of 10 x 20: 800 x 460.
      {"\033[6;20;10t\033[?62;4c", "\"1;1;613;460"},
  };
  for (const auto& c : cases) {
    PseudoTerminal terminal;
    Graphics graphics(nullptr);
    terminal.answer("\033[c", c.answer);
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    paint(pc, 18, 1);
    pc.presentation().refresh(pc.monitor(), true);
    const std::string sent = terminal.take_until(c.raster);
    EXPECT_TRUE(contains(sent, c.raster)) << c.answer << start_of(sent);
  }
}

// The user's title is saved before any query goes out: tmux takes the kitty
// query for a title, and the title saved must be the user's. Inside a
// multiplexer the kitty query is not sent at all.
TEST(TerminalPresentation, TheTitleIsSavedBeforeTheQueriesAndMultiplexersGetNoKittyQuery) {
  const struct {
    const char* where;
    const char* term;
    const char* tmux;
    bool kitty_query;
  } cases[] = {
      {"xterm", "xterm-256color", nullptr, true},
      {"tmux", "screen", "/tmp/tmux-0/default,1,0", false},
      {"tmux, TERM as its default-terminal", "tmux-256color", nullptr, false},
      {"tmux with TERM passed in", "xterm-256color", "/tmp/tmux-0/default,1,0", false},
      {"GNU screen", "screen.xterm-256color", nullptr, false},
  };
  for (const auto& c : cases) {
    Setting term("TERM", c.term);
    Setting tmux("TMUX", c.tmux);
    PseudoTerminal terminal;
    Graphics graphics(nullptr);
    terminal.answer("\033[c", "\033[?62;22c");
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    const std::string asked = terminal.take_until("\033[c");
    EXPECT_TRUE(asked.starts_with("\033[22;0t")) << c.where << ": " << start_of(asked);
    EXPECT_EQ(contains(asked, "\033_G"), c.kitty_query) << c.where;
    EXPECT_TRUE(contains(asked, "\033[>0q")) << c.where;
    pc.presentation().show_status("cplane");
    EXPECT_EQ(terminal.take_until("\033\\"), "\033]2;cplane\033\\") << c.where << ": saved once";
    pc.presentation().restore();
    EXPECT_TRUE(contains(terminal.take_until("\033[?25h"), "\033[23;0t")) << c.where;
  }
}

// The colours of the half blocks: 24-bit wherever the terminal tells it has
// them, also by its version answer alone (Debian's xterm sets no COLORTERM).
TEST(TerminalPresentation, TheVersionAnswerChoosesTrueColour) {
  const struct {
    const char* terminal;
    const char* answer;
    const char* colour;  // blue 0000AA as the first cell's foreground
  } cases[] = {
      {"xterm", "\033P>|XTerm(379)\033\\\033[?64;1;2;6;9;15;16;17;18;21;22;28c", "\033[38;2;0;0;170;"},
      {"a terminal without a version", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", "\033[38;5;19;"},
  };
  for (const auto& c : cases) {
    Setting term("TERM", "xterm-256color");
    Setting colorterm("COLORTERM", nullptr);
    Setting tmux("TMUX", nullptr);
    PseudoTerminal terminal;
    Graphics graphics(nullptr);
    terminal.answer("\033[c", c.answer);
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    paint(pc, 18, 1);
    pc.presentation().refresh(pc.monitor(), true);
    const std::string drawn = terminal.take_until("\xE2\x96\x80");
    EXPECT_TRUE(contains(drawn, c.colour)) << c.terminal << ": " << start_of(drawn);
  }
}

// xterm drops a sixel image larger than its sixel geometry (1000 x 1000 by
// default) and shows a blank area: the picture is fitted within what it tells.
TEST(TerminalPresentation, TheSixelImageStaysWithinTheGeometryTheTerminalTells) {
  const struct {
    const char* answer;
    const char* raster;
  } cases[] = {
      // 180 x 69 cells of 6 x 13 pixels: 1080 x 897, 4:3 within 1080 x 810.
      {"\033P>|XTerm(379)\033\\\033[?2;0;1000;910S\033[?2;0;1000;1000S\033[6;13;6t\033[?63;1;2;4;6c",
       "\"1;1;1000;750#"},
      {"\033[?2;0;1080;600S\033[6;13;6t\033[?63;1;2;4;6c", "\"1;1;800;600#"},
      {"\033[6;13;6t\033[?63;1;2;4;6c", "\"1;1;1080;810#"},
      {"\033[?2;3;0S\033[6;13;6t\033[?63;1;2;4;6c", "\"1;1;1080;810#"},
  };
  for (const auto& c : cases) {
    Setting term("TERM", "xterm-256color");
    PseudoTerminal terminal(180, 70);
    Graphics graphics(nullptr);
    terminal.answer("\033[c", c.answer);
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    paint(pc, 18, 1);
    pc.presentation().refresh(pc.monitor(), true);
    const std::string sent = terminal.take_until(c.raster);
    EXPECT_TRUE(contains(sent, c.raster)) << c.answer + 1 << ": " << start_of(sent);
  }
}

TEST(TerminalPresentation, AnUnknownGraphicsSettingIsReportedAndTheTerminalAsked) {
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"bogus", "bogus"}, {"six\033el", "six\\x1Bel"}};
  for (const auto& c : cases) {
    PseudoTerminal terminal;
    Graphics graphics(c.value);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    terminal.answer("\033[c", "\033[?62;4c");
    {
      StandardErrorTo to(errors[1]);
      Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
      paint(pc, 18, 1);
      pc.presentation().refresh(pc.monitor(), true);
      EXPECT_TRUE(contains(terminal.take_until("\033P"), "\033[c")) << "the terminal is asked";
    }
    EXPECT_EQ(drain(errors[0]), program_name() + ": CPLANE_TERMINAL_GRAPHICS=" + c.shown +
                                    ": expected sixel, kitty, truecolour or 256; asking the terminal\n");
    close(errors[0]);
    close(errors[1]);
  }
}

// A message while the picture is shown goes to the bottom row, which the
// picture leaves free, and whole, from the bottom up, over the picture's last
// rows when it is longer; standard error, a terminal too, is held until restore.
TEST(TerminalPresentation, AMessageOverThePictureGoesToTheFreeBottomRow) {
  PseudoTerminal terminal;
  PseudoTerminal errors;
  Graphics graphics("truecolour");
  PcSettings settings;
  settings.screenshot_dir = "/nonexistent";
  StandardErrorTo to(errors.slave());
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), settings);
  EXPECT_TRUE(pc.presentation().holds_standard_error());
  paint(pc, 18, 1);
  pc.presentation().refresh(pc.monitor(), true);
  const std::string picture = terminal.take_until("\033[0m");
  EXPECT_FALSE(contains(picture, "\033[24;")) << "the bottom row stays free";
  pc.print_screen();
  const std::string message = terminal.take_until("directory");
  EXPECT_TRUE(contains(message, "\033[23;1H\033[0m\033[2K" + program_name() +
                                    ": cannot write screen print /nonexistent/screen-001.png: No such file or"
                                    "\033[24;1H\033[0m\033[2Kdirectory"))
      << start_of(message);
  pc.presentation().refresh(pc.monitor(), true);
  terminal.type("s");
  std::deque<KeyWord> keys;
  pc.presentation().fetch_keys(keys, true);
  pc.console.write("x");  // held while graphics is shown: nothing is sent
  pc.video.set_mode(text_mode);
  pc.console.write("marker");
  const std::string after = terminal.take_until("marker");
  EXPECT_FALSE(contains(after, "\xE2\x96\x80")) << "the picture's cells are not drawn again: " << start_of(after);
  std::fprintf(stderr, "marker");  // after anything the program wrote there
  EXPECT_EQ(errors.take_until("marker"), "marker") << "nothing on standard error while the terminal is the program's";
  pc.presentation().restore();
  EXPECT_FALSE(pc.presentation().holds_standard_error());
  pc.write_held_messages();
  EXPECT_TRUE(contains(errors.take_until("\n"), program_name() + ": "));
}

// In the dialogue, a message goes to the terminal's last row below the PC's
// 25 and stays there through the next screens.
TEST(TerminalPresentation, AMessageInTheDialogueOutlastsTheNextScreen) {
  PseudoTerminal terminal(80, 30);
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.console.write("\tEnter palette file name  ");
  pc.report("cannot read palette file \"x\": No such file or directory");
  const std::string row = "\033[30;1H\033[0m\033[2K" + program_name() + ": cannot read palette file \"x\"";
  std::string sent = terminal.take_until("\0338");
  EXPECT_TRUE(contains(sent, "\0337" + row)) << start_of(sent);
  pc.console.clear();
  sent = terminal.take_until("\0338");
  EXPECT_TRUE(contains(sent, "\033[H\033[2J\0337" + row)) << start_of(sent);
}

// Without a spare row below the PC's 25, the message takes the terminal's last
// rows all the same, and the text screen is drawn above it (down to the
// cursor's row) as long as it lasts: text written meanwhile never scrolls
// into it. Not in the title, which a multiplexer's status bar cuts short.
TEST(TerminalPresentation, WithoutASpareRowTheMessageTakesTheLastRows) {
  Setting term("TERM", "xterm-256color");
  for (const int rows : {24, 25}) {
    SCOPED_TRACE(rows);
    PseudoTerminal terminal(80, rows);
    Graphics graphics("truecolour");
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    for (int row = 1; row < 25; ++row) pc.console.write("row " + std::to_string(row) + "\n");
    pc.console.write("\tEnter palette file name  ");
    pc.presentation().refresh(pc.monitor(), true);
    terminal.take_until("name  ");
    pc.report("cannot read palette file \"x\": No such file or directory");
    const std::string row = "\033[" + std::to_string(rows) + ";1H\033[0m\033[2K" + program_name() +
                            ": cannot read palette file \"x\": No such file or directory\0338";
    std::string sent = terminal.take_until(row);
    EXPECT_FALSE(contains(sent, "\033]2;")) << start_of(sent);
    // The text's last row (the cursor's) just above the message.
    const std::string above = "\033[" + std::to_string(rows - 1) + ";1H\033[2K";
    EXPECT_TRUE(contains(sent, above + "        Enter palette file name\033[" + std::to_string(rows - 1) + ";34H\0337"))
        << start_of(sent);
    EXPECT_FALSE(contains(sent, "\033[2J")) << "the rows are cleared one by one, without a flicker";
    pc.console.write("\n");
    sent = terminal.take_until(row);
    EXPECT_TRUE(contains(sent, "\033[" + std::to_string(rows - 2) + ";1H\033[2K        Enter palette file name" +
                                   above + "\033[" + std::to_string(rows - 1) + ";1H\0337"))
        << "a new line moves the text up, above the message: " << start_of(sent);
  }
}

// After a stop and continue, or a resize (the signal policy requests a redraw):
// the text screen as the PC holds it, cursor included.
TEST(TerminalPresentation, TheTextScreenIsDrawnAgainAfterAResumeOrResize) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.console.clear();
  pc.console.write("\n\tSELECT PALETTE\n\n\tEnter range  12");
  pc.presentation().refresh(pc.monitor(), true);
  terminal.take_until("12");
  request_redraw();  // as the signal policy does on a continue
  std::deque<KeyWord> keys;
  pc.presentation().fetch_keys(keys, false);
  std::string sent = terminal.take_until("\033[4;24H");
  EXPECT_EQ(sent, "\033[0m\033[H\033[2J\033[2;1H        SELECT PALETTE\033[4;1H        Enter range  12\033[4;24H");

  // Resumed while the picture was shown: the main screen is drawn again on the way back.
  paint(pc, 18, 1);
  pc.presentation().refresh(pc.monitor(), true);
  terminal.take_until("\033[0m");
  request_redraw();  // as on a resize
  pc.presentation().refresh(pc.monitor(), true);
  pc.video.set_mode(text_mode);
  pc.console.write("typed");
  sent = terminal.take_until("typed");
  EXPECT_TRUE(contains(sent, "\033[?1049l\033[?25h\033[0m\033[H\033[2J\033[2;1H        SELECT PALETTE")) << start_of(sent);
}

TEST(TerminalPresentation, TheStatusIsTheTitleAndTheUsersTitleComesBack) {
  {
    Setting term("TERM", "xterm-256color");
    PseudoTerminal terminal;
    Graphics graphics("truecolour");
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    pc.presentation().show_status("cplane \xC2\xB7 VGA\a 640\xC3\x97" "480 \xC2\xB7 done");
    EXPECT_EQ(terminal.take_until("\033\\"), "\033[22;0t\033]2;cplane \xC2\xB7 VGA 640\xC3\x97" "480 \xC2\xB7 done\033\\")
        << "the user's title saved first; no control character";
    // The state changes with every row drawn: titles come at most ten a
    // second, the last one held back until the next urgent refresh.
    pc.presentation().show_status("row 1");
    pc.presentation().show_status("row 2");
    pc.console.write("marker");
    EXPECT_EQ(terminal.take_until("marker"), "marker");
    pc.presentation().refresh(pc.monitor(), false);
    pc.presentation().refresh(pc.monitor(), true);
    EXPECT_EQ(terminal.take_until("\033\\"), "\033]2;row 2\033\\");
    pc.presentation().restore();
    EXPECT_TRUE(contains(terminal.take_until("\033[?25h"), "\033[23;0t"));
  }
  Setting term("TERM", "linux");
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.presentation().show_status("cplane");
  pc.console.write("marker");
  EXPECT_EQ(terminal.take_until("marker"), "marker") << "no title on the Linux console";
  pc.presentation().restore();
  EXPECT_FALSE(contains(terminal.take_until("\033[?25h"), "\033[23;0t"));
}

// Presses of the first button on the picture are clicks at the frame's pixel
// under the cell; the same cell again soon is a double click.
TEST(TerminalPresentation, MouseReportsWhileThePictureIsShownAreClicks) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  paint(pc, 18, 1);
  pc.presentation().refresh(pc.monitor(), true);
  EXPECT_TRUE(contains(terminal.take_until("\033[0m"), std::string(mouse_reports_on)));
  // The picture: 61 x 46 half pixels from cell (9, 0).
  terminal.type("\033[<0;10;1M\033[<0;10;1m\033[<2;30;5M\033[<0;9;1M\033[<0;10;1Ms\033[<0;70;23M\033[<0;70;24M");
  std::deque<KeyWord> keys;
  std::vector<PointerClick> clicks;
  while (keys.empty() || clicks.size() < 3) {
    ASSERT_TRUE(pc.presentation().fetch_keys(keys, true));
    pc.presentation().fetch_clicks(clicks);
  }
  EXPECT_EQ(keys, std::deque<KeyWord>{'s'});
  EXPECT_EQ(clicks, (std::vector<PointerClick>{{5, 15, false}, {5, 15, true}, {634, 474, false}}));

  pc.video.set_mode(text_mode);
  pc.console.write("marker");
  EXPECT_TRUE(contains(terminal.take_until("marker"), std::string(mouse_reports_off)));
  terminal.type("\033[<0;10;1M");
  keys.clear();
  pc.presentation().fetch_keys(keys, false);
  clicks.clear();
  pc.presentation().fetch_clicks(clicks);
  EXPECT_TRUE(keys.empty() && clicks.empty()) << "no click without the picture";
}

// Wheel reports on the picture are wheel steps at the frame's pixel under the
// cell (64 up, 65 down, with modifiers too); a step between two presses on a
// cell makes the second no double click; the horizontal wheel and steps beside
// the picture, on the free bottom row or on the text screen are nothing.
TEST(TerminalPresentation, WheelReportsOnThePictureAreWheelSteps) {
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  paint(pc, 18, 1);
  pc.presentation().refresh(pc.monitor(), true);
  EXPECT_TRUE(contains(terminal.take_until("\033[0m"), std::string(mouse_reports_on)));
  terminal.type("\033[<64;10;1M\033[<66;10;1M\033[<65;9;1M\033[<0;10;1M\033[<81;10;1M\033[<0;10;1Ms"
                "\033[<65;70;24M\033[<65;70;23M");
  std::deque<KeyWord> keys;
  std::vector<PointerClick> clicks;
  // Polled up to a deadline, so that a report lost fails the test instead of
  // leaving it waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while ((keys.empty() || clicks.size() < 5) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(pc.presentation().fetch_keys(keys, false));
    pc.presentation().fetch_clicks(clicks);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(keys, std::deque<KeyWord>{'s'});
  EXPECT_EQ(clicks, (std::vector<PointerClick>{{5, 15, false, WheelStep::up},
                                               {5, 15, false},
                                               {5, 15, false, WheelStep::down},
                                               {5, 15, false},
                                               {634, 474, false, WheelStep::down}}));

  pc.video.set_mode(text_mode);
  pc.console.write("marker");
  EXPECT_TRUE(contains(terminal.take_until("marker"), std::string(mouse_reports_off)));
  terminal.type("\033[<64;10;1M");
  keys.clear();
  pc.presentation().fetch_keys(keys, false);
  clicks.clear();
  pc.presentation().fetch_clicks(clicks);
  EXPECT_TRUE(keys.empty() && clicks.empty()) << "no wheel step without the picture";
}

}  // namespace

namespace {

// The end of the program leaves the cursor at the start of a line, so that the
// shell's prompt and the messages after it begin on lines of their own; a line
// already ended gets no empty one.
TEST(TerminalPresentation, TheEndLeavesTheShellAFreshLine) {
  struct Case {
    const char* what;
    std::string text;
    bool line_break;
  };
  const Case cases[] = {
      {"at a prompt", "\tEnter range  ", true},
      {"after an echoed answer", "\tEnter range  3\n", false},
      {"after a carriage return", "abc\r", false},
      {"a backspace stays on the line", "\tEnter range  3\b", true},
      {"a bell moves nothing", "ab\n\a", false},
  };
  for (const Case& c : cases) {
    PseudoTerminal terminal;
    Graphics graphics("truecolour");
    Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
    pc.console.write(c.text);
    pc.presentation().restore();
    ASSERT_EQ(write(terminal.slave(), "#", 1), 1);  // as the shell's prompt
    const std::string end = terminal.take_until("#");
    EXPECT_TRUE(contains(end, c.line_break ? "\033[?25h\r\n#" : "\033[?25h#")) << c.what << ": " << start_of(end);
  }
  // A cleared screen puts the cursor at the top left.
  PseudoTerminal terminal;
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.console.write("abc");
  pc.console.clear();
  pc.presentation().restore();
  ASSERT_EQ(write(terminal.slave(), "#", 1), 1);
  EXPECT_TRUE(contains(terminal.take_until("#"), "\033[?25h#"));
}

// A message drawn on the main screen's bottom rows is erased at the end, so
// that the lines the shell writes next do not mix with what is left of it.
TEST(TerminalPresentation, TheEndErasesAMessageBelowTheCursor) {
  PseudoTerminal terminal(80, 24);
  Graphics graphics("truecolour");
  Pc pc(make_terminal_presentation_on(terminal.slave(), terminal.slave()), {});
  pc.console.write("\tEnter range  ");
  pc.presentation().refresh(pc.monitor(), true);
  pc.report("cannot read palette file");
  terminal.take_until("\0338");
  pc.presentation().restore();
  const std::string end = terminal.take_until("\033[J");
  EXPECT_TRUE(contains(end, "\033[?25h\r\n\033[J")) << start_of(end);
}

}  // namespace
