#include "pc/terminal/tty_state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/signals_held.h"
#include "pc/write_all.h"

namespace {

// How long the restore waits for a terminal that takes no output before it
// gives its sequences up.
constexpr long long restore_patience_ms = 1000;
// How often a background job that cannot be stopped (its process group is
// orphaned: no shell will continue it) looks whether it is the foreground.
constexpr long foreground_look_ns = 100'000'000;

// Kept in plain statics: the signal handlers read them.
struct termios saved_settings;
int tty_fd = -1;
std::atomic<int> output_for{-1};     // the descriptor terminal_output_fd() stands in for
std::atomic<int> output_twin{-1};    // its non-blocking twin
std::atomic<bool> settings_saved{false};
std::atomic<bool> raw_active{false};
std::atomic<bool> alternate_active{false};
std::atomic<bool> mouse_active{false};
std::atomic<bool> title_pushed{false};
std::atomic<bool> line_started{true};
std::atomic<bool> erase_below{false};
std::atomic<unsigned> handovers{0};

static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

void apply_raw(int fd) {
  struct termios raw = saved_settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Keys typed before the switch are kept, as the BIOS keeps keys typed ahead.
  while (tcsetattr(fd, TCSADRAIN, &raw) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool enter_raw_mode(int fd) {
  SignalsHeld held;
  if (!raw_active.load()) {
    settings_saved.store(false);
    if (tcgetattr(fd, &saved_settings) < 0) return false;
    tty_fd = fd;
    settings_saved.store(true);
  }
  apply_raw(tty_fd);
  raw_active.store(true);
  return true;
}

void open_terminal_output(int out_fd) {
  SignalsHeld held;
  const int before = output_twin.exchange(-1);
  output_for.store(-1);
  if (before >= 0) close(before);
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", out_fd);
  const int twin = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (twin < 0) return;
  struct stat want = {}, got = {};
  if (fstat(out_fd, &want) < 0 || fstat(twin, &got) < 0 || !S_ISCHR(got.st_mode) || got.st_rdev != want.st_rdev) {
    close(twin);
    return;
  }
  output_twin.store(twin);
  output_for.store(out_fd);
}

int terminal_output_fd(int fd) {
  const int twin = output_twin.load();
  return twin >= 0 && fd == output_for.load() ? twin : fd;
}

bool terminal_in_background(int fd) {
  const pid_t foreground = tcgetpgrp(fd);  // fails unless `fd` is the controlling terminal
  return foreground > 0 && foreground != getpgrp();
}

void wait_for_foreground(int fd) {
  while (terminal_in_background(fd)) {
    struct sigaction current = {};
    if (sigaction(SIGTTOU, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    kill(0, SIGTTOU);
    if (terminal_in_background(fd)) {
      const struct timespec look = {0, foreground_look_ns};
      nanosleep(&look, nullptr);
    }
  }
}

void note_alternate_screen(bool active) { alternate_active.store(active); }
void note_mouse_reports(bool on) { mouse_active.store(on); }
bool mouse_reports_noted() { return mouse_active.load(); }
void note_title_saved(bool saved) { title_pushed.store(saved); }
bool title_saved_noted() { return title_pushed.load(); }
bool alternate_screen_active() { return alternate_active.load(); }
void note_line_start(bool at_start) { line_started.store(at_start); }
void note_erase_below_at_end(bool erase) { erase_below.store(erase); }
unsigned terminal_handovers() { return handovers.load(); }

namespace {

// Hands the terminal back; `ending` also forgets that the alternate screen
// was entered and finishes the line. Returns whether raw mode was on.
bool hand_back(bool ending) {
  SignalsHeld held;
  if (!raw_active.exchange(false)) return false;
  if (!ending) handovers.fetch_add(1);
  // In the background the terminal is another job's (the shell's): it was
  // handed back before the job left the foreground.
  if (terminal_in_background(tty_fd)) return true;
  // A string terminator first ends an image sequence cut short by a signal.
  // The alternate screen is left only if it was entered, so that a terminal
  // without one is not sent a stray sequence; then colours off, cursor shown.
  static const char terminate[] = "\033\\";
  static const char leave_alternate[] = "\033[?1049l";
  static const char reset[] = "\033[0m\033[?25h";
  static const char mouse_off[] = "\033[?1006l\033[?1000l";
  static const char title_back[] = "\033[23;0t";  // xterm's title stack
  static const char line_end[] = "\r\n";
  static const char erase_rows_below[] = "\033[J";
  const int twin = output_twin.load();
  const int to = twin >= 0 ? twin : tty_fd;
  const long long deadline = monotonic_ms() + restore_patience_ms;
  bool taken = true;  // the terminal took every sequence so far: a stalled one is not waited for again
  const auto send = [&](const char* bytes, size_t length) {
    if (taken) taken = write_all_before(to, bytes, length, deadline) == 0;
  };
  send(terminate, sizeof terminate - 1);
  // A stop keeps the note: the redraw after the continue turns them on again.
  if (ending ? mouse_active.exchange(false) : mouse_active.load()) send(mouse_off, sizeof mouse_off - 1);
  if (ending && title_pushed.exchange(false)) send(title_back, sizeof title_back - 1);
  const bool alternate = ending ? alternate_active.exchange(false) : alternate_active.load();
  if (alternate) send(leave_alternate, sizeof leave_alternate - 1);
  send(reset, sizeof reset - 1);
  if (ending && !line_started.exchange(true)) send(line_end, sizeof line_end - 1);
  if (ending && erase_below.exchange(false)) send(erase_rows_below, sizeof erase_rows_below - 1);
  // Output still queued is not waited for when the terminal stopped taking it.
  while (tcsetattr(tty_fd, taken ? TCSADRAIN : TCSANOW, &saved_settings) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

void restore_tty() { hand_back(true); }

bool suspend_tty() { return hand_back(false); }

bool resume_tty() {
  SignalsHeld held;
  if (!settings_saved.load() || terminal_in_background(tty_fd)) return false;
  apply_raw(tty_fd);
  raw_active.store(true);
  return true;
}
