#include "pc/window/event_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// Without a way to be woken, the window looks for what the program handed over this often.
constexpr int unwakeable_poll_ms = 20;

}  // namespace

EventWait::EventWait(SDL_Window* window, const std::string& lost_line) : x_(window, lost_line) {
  if (x_.fd() >= 0) wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) wake_event_ = SDL_RegisterEvents(1);
}

EventWait::~EventWait() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void EventWait::wake() {
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    // Fails only when the count is at its limit: the wait is woken all the same.
    [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
  } else if (wake_event_ != uint32_t(-1)) {
    SDL_Event wake{};
    wake.type = wake_event_;
    SDL_PushEvent(&wake);
  }
}

bool EventWait::next(SDL_Event& event, int timeout_ms) {
  if (wake_fd_ < 0) return next_from_sdl(event, timeout_ms);
  // SDL's own look takes in all that has come; the flush sends what the window
  // asked for and reads what came meanwhile, which SDL then takes too.
  if (SDL_PollEvent(&event)) return true;
  if (connection_lost()) return false;
  if (x_.flush_and_look()) return SDL_PollEvent(&event);
  if (connection_lost()) return false;
  pollfd ready[2] = {{x_.fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (poll(ready, 2, timeout_ms) < 0 && errno != EINTR) SDL_Delay(unwakeable_poll_ms);
  if (ready[1].revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t got = read(wake_fd_, &count, sizeof count);
  }
  return (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) && SDL_PollEvent(&event);
}

bool EventWait::next_from_sdl(SDL_Event& event, int timeout_ms) {
  if (wake_event_ == uint32_t(-1) && (timeout_ms < 0 || timeout_ms > unwakeable_poll_ms))
    timeout_ms = unwakeable_poll_ms;
  if (timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms)) return true;
  if (timeout_ms < 0) SDL_Delay(unwakeable_poll_ms);  // SDL could not wait: look again soon all the same
  return false;
}
