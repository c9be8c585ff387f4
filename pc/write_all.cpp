/*
 * Pushes a buffer through write(2), advancing past whatever each call took and retrying when a
 * signal interrupts. Failures come back as the errno value itself, and the deadline variant sleeps
 * in poll while the descriptor is full.
 */
#include "pc/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

int write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return 0;
}

long long monotonic_ms() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int write_all_before(int fd, const char* bytes, size_t length, long long deadline_ms) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const long long left = deadline_ms - monotonic_ms();
    // Leaves only a positive wait for poll, which takes a negative timeout as no limit. After
    // poll, whatever woke it, the loop simply tries write again.
    if (left <= 0) return ETIMEDOUT;
    struct pollfd room = {fd, POLLOUT, 0};
    if (poll(&room, 1, static_cast<int>(left)) < 0 && errno != EINTR) return errno;
  }
  return 0;
}
