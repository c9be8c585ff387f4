#include "pc/terminal/tty_state.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "pc/signals_held.h"
#include "pc/write_all.h"

namespace {

// Kept in plain statics: the signal handlers read them.
struct termios saved_settings;
int tty_fd = -1;
std::atomic<bool> settings_saved{false};
std::atomic<bool> raw_active{false};
std::atomic<bool> alternate_active{false};
std::atomic<bool> mouse_active{false};
std::atomic<bool> title_pushed{false};

static_assert(std::atomic<bool>::is_always_lock_free);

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

void resume_tty() {
  SignalsHeld held;
  if (!settings_saved.load()) return;
  apply_raw(tty_fd);
  raw_active.store(true);
}

void note_alternate_screen(bool active) { alternate_active.store(active); }
void note_mouse_reports(bool on) { mouse_active.store(on); }
bool mouse_reports_noted() { return mouse_active.load(); }
void note_title_saved(bool saved) { title_pushed.store(saved); }
bool title_saved_noted() { return title_pushed.load(); }
bool alternate_screen_active() { return alternate_active.load(); }

namespace {

// Hands the terminal back; `leave_note` also forgets that the alternate screen
// was entered. Returns whether raw mode was on.
bool hand_back(bool leave_note) {
  SignalsHeld held;
  if (!raw_active.exchange(false)) return false;
  // A string terminator first ends an image sequence cut short by a signal.
  // The alternate screen is left only if it was entered, so that a terminal
  // without one is not sent a stray sequence; then colours off, cursor shown.
  static const char terminate[] = "\033\\";
  static const char leave_alternate[] = "\033[?1049l";
  static const char reset[] = "\033[0m\033[?25h";
  static const char mouse_off[] = "\033[?1006l\033[?1000l";
  static const char title_back[] = "\033[23;0t";  // xterm's title stack
  write_all(tty_fd, terminate, sizeof terminate - 1);
  // A stop keeps the note: the redraw after the continue turns them on again.
  if (leave_note ? mouse_active.exchange(false) : mouse_active.load())
    write_all(tty_fd, mouse_off, sizeof mouse_off - 1);
  if (leave_note && title_pushed.exchange(false)) write_all(tty_fd, title_back, sizeof title_back - 1);
  const bool alternate = leave_note ? alternate_active.exchange(false) : alternate_active.load();
  if (alternate) write_all(tty_fd, leave_alternate, sizeof leave_alternate - 1);
  write_all(tty_fd, reset, sizeof reset - 1);
  while (tcsetattr(tty_fd, TCSADRAIN, &saved_settings) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

void restore_tty() { hand_back(true); }

bool suspend_tty() { return hand_back(false); }
