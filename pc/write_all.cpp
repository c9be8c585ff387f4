/*
 * Hands the unwritten rest of the buffer to write() until nothing remains; a zero length returns 0
 * without a call.
 */
#include "pc/write_all.h"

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
