#include "pc/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "pc/write_all.h"

namespace {

constexpr int name_attempts = 100;  // temporary names tried before giving up

// A name part others cannot guess, so that names planted in a shared directory
// do not keep the file from being made; the clock where the system has no
// random bytes to give.
uint32_t unguessable() {
  uint32_t value = 0;
#if defined(__EMSCRIPTEN__)
  if (getentropy(&value, sizeof value) == 0) return value;
#else
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
#endif
  static uint32_t count = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_nsec) ^ (++count * 2654435761u);
}

// Creates a new file with a name no entry has; O_EXCL fails on any existing
// entry, a symbolic link included, so nothing already there is opened.
int create_temporary(int dir_fd, std::string& name) {
  for (int attempt = 0; attempt < name_attempts; ++attempt) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, ".cplane-print-%d-%08x.tmp", static_cast<int>(getpid()), unguessable());
    const int fd = openat(dir_fd, buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = buffer;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

NewFile::NewFile(int dir_fd, std::string_view bytes)
    : NewFile(dir_fd, [bytes](int fd) { return write_all(fd, bytes.data(), bytes.size()); }) {}

NewFile::NewFile(int dir_fd, const std::function<int(int fd)>& write) : dir_fd_(dir_fd) {
  std::string name;
  const int fd = create_temporary(dir_fd, name);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  temporary_ = name;
  error_ = write(fd);
  if (close(fd) != 0 && error_ == 0) error_ = errno;
}

NewFile::~NewFile() {
  if (!temporary_.empty()) unlinkat(dir_fd_, temporary_.c_str(), 0);
}

int NewFile::take_name(const std::string& name) {
  if (error_ != 0) return error_;
#if defined(__EMSCRIPTEN__)
  // The browser's in-memory files belong to this program alone and have neither
  // RENAME_NOREPLACE nor hard links: nothing can take the name between the look
  // and the rename.
  if (faccessat(dir_fd_, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  if (renameat(dir_fd_, temporary_.c_str(), dir_fd_, name.c_str()) != 0) return errno;
  temporary_.clear();
  return 0;
#else
  if (renameat2(dir_fd_, temporary_.c_str(), dir_fd_, name.c_str(), RENAME_NOREPLACE) == 0) {
    temporary_.clear();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // No RENAME_NOREPLACE here: a hard link fails on an existing name just as well.
  if (linkat(dir_fd_, temporary_.c_str(), dir_fd_, name.c_str(), 0) != 0) return errno;
  unlinkat(dir_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  return 0;
#endif
}
