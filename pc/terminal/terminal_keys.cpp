/*
 * Turns the terminal's bytes into keys through three stages in a row: the reply scanner, the mouse
 * filter and the key decoder, each of which may hold the start of a sequence. read() polls and
 * sends bytes down the row as they come. While a stage holds something a deadline runs, and once
 * it passes without input the held bytes are pushed through as typed.
 */
#include "pc/terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char del = 0x7F;

// The bytes of the terminal's Backspace key: DEL, which terminals send for it,
// and the erase character of the terminal's settings, unless it is switched off
// or a byte that means another key (NUL, ESC, CR, LF).
std::string backspace_bytes(int fd) {
  std::string bytes(1, del);
  struct termios settings;
  if (tcgetattr(fd, &settings) != 0) return bytes;
  const cc_t erase = settings.c_cc[VERASE];
  // With '#' as the erase character the result is DEL and '#'; with ESC it is DEL alone.
  const bool usable = erase != _POSIX_VDISABLE && erase != 0 && erase != '\x1b' && erase != '\r' && erase != '\n';
  if (usable && erase != del && erase != '\b') bytes.push_back(static_cast<char>(erase));
  return bytes;
}

}  // namespace

TerminalKeys::TerminalKeys(int fd, std::string typed_before, TerminalReplyScanner replies, int wake_fd)
    : fd_(fd),
      wake_fd_(wake_fd),
      typed_before_(std::move(typed_before)),
      replies_(std::move(replies)),
      decoder_(backspace_bytes(fd)) {}

void TerminalKeys::decode(std::string_view bytes, std::deque<KeyWord>& keys) {
  decoder_.feed(mouse_.filter(replies_.filter(bytes)), keys);
}

// Empties the stages from first to last, since what one gives up is input to the next: an ESC let
// go by the scanner may be held again by the mouse filter.
void TerminalKeys::decode_held(std::deque<KeyWord>& keys) {
  replies_.flush();
  decoder_.feed(mouse_.filter(replies_.take_typed()), keys);
  decoder_.feed(mouse_.flush(), keys);
  decoder_.flush(keys);
}

int TerminalKeys::poll_timeout(bool wait) const {
  if (!wait) return 0;
  if (pending()) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 over and over until the
    // deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(esc_deadline_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }
  return -1;
}

bool TerminalKeys::read_bytes(std::deque<KeyWord>& keys) {
  char bytes[256];
  const ssize_t n = ::read(fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  decode(std::string_view(bytes, static_cast<size_t>(n)), keys);
  // Each read that leaves something held starts the wait anew.
  if (pending()) esc_deadline_ = std::chrono::steady_clock::now() + lone_esc_wait;
  return true;
}

TerminalKeys::Result TerminalKeys::read(std::deque<KeyWord>& keys, bool wait) {
  const size_t before = keys.size();
  const size_t reports_before = mouse_.report_count();
  if (!typed_before_.empty()) {
    // Typed before the bytes the scanner holds: they pass it without a change.
    decoder_.feed(mouse_.filter(typed_before_), keys);
    typed_before_.clear();
    if (pending()) esc_deadline_ = std::chrono::steady_clock::now() + lone_esc_wait;
  }
  while (!ended_) {
    if (keys.size() > before || mouse_.report_count() > reports_before) return Result::keys;
    struct pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(p, 2, poll_timeout(wait));
    if (ready < 0) {
      if (errno != EINTR) break;
      if (wait) return Result::interrupted;
      continue;
    }
    // Input that is ready too stays unread for the next call.
    if (wait && (p[1].revents & POLLIN) != 0) return Result::interrupted;
    // Any event counts, not just POLLIN: after a hang-up it is the read that finds the end.
    if (p[0].revents != 0) {
      if (!read_bytes(keys)) break;
      continue;
    }
    if (pending() && std::chrono::steady_clock::now() >= esc_deadline_) {
      decode_held(keys);
      continue;
    }
    if (!wait) return Result::nothing;
  }
  ended_ = true;
  // Keys freed here are reported first; the next call skips the loop and returns ended.
  decode_held(keys);
  return keys.size() > before ? Result::keys : Result::ended;
}
