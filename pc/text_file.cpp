/*
 * Opens and reads files through plain descriptors, reporting failure as -1 with a text; the caller
 * owns the descriptor returned and must close it.
 */
#include "pc/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int open_regular_file(const std::string& name, std::string& reason) {
  // Non-blocking, so that a FIFO without a writer is refused instead of waited for.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat info;
  // Checks the open descriptor, not the name, so the file examined is the one returned.
  if (::fstat(fd, &info) != 0)
    reason = std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    reason = std::strerror(EISDIR);
  else if (!S_ISREG(info.st_mode))
    reason = "Not a regular file";
  else
    return fd;
  ::close(fd);
  return -1;
}

long read_file_bytes(int fd, char* buffer, long size, std::string& reason) {
  // Looks the same to the caller as the end of the file.
  if (size <= 0) return 0;
  ssize_t got;
  do got = ::read(fd, buffer, static_cast<size_t>(size));
  while (got < 0 && errno == EINTR);
  if (got < 0) reason = std::strerror(errno);
  return static_cast<long>(got);
}
