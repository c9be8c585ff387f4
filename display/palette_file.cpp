#include "display/palette_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/view_state.h"
#include "display/platform.h"

namespace {

void report_unreadable(const std::string& name, const char* reason) {
  std::fprintf(stderr, "%s: cannot read palette file \"%s\": %s\n", program_invocation_short_name, name.c_str(),
               reason);
}

// Characters of an open file, through a small buffer: never more of the file is
// read than the numbers asked for need.
class FileCharacters {
 public:
  explicit FileCharacters(int fd) : fd_(fd) {}

  // The next character without taking it; -1 at the end of the file or on error.
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[next_]);
  }
  void take() { ++next_; }
  int error() const { return error_; }

 private:
  bool refill() {
    if (error_ != 0 || at_end_) return false;
    ssize_t got;
    do got = ::read(fd_, buffer_, sizeof buffer_);
    while (got < 0 && errno == EINTR);
    if (got < 0) error_ = errno;
    if (got <= 0) {
      at_end_ = true;
      return false;
    }
    next_ = 0;
    end_ = static_cast<size_t>(got);
    return true;
  }

  int fd_;
  char buffer_[4096];
  size_t next_ = 0, end_ = 0;
  bool at_end_ = false;
  int error_ = 0;
};

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// One "%d" conversion: white space, an optional sign, decimal digits. A value
// beyond 16 bits gives the nearest 16-bit value. Returns false, taking nothing
// after the white space and the sign, when no digit follows.
bool read_int16(FileCharacters& in, int16_t& value) {
  while (is_blank(in.peek())) in.take();
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.take();
  }
  if (!is_digit(in.peek())) return false;
  long magnitude = 0;  // held just beyond 32768, so it cannot overflow
  for (; is_digit(in.peek()); in.take()) {
    magnitude = magnitude * 10 + (in.peek() - '0');
    if (magnitude > 32768) magnitude = 32769;
  }
  const long signed_value = negative ? -magnitude : magnitude;
  value = static_cast<int16_t>(signed_value < INT16_MIN ? INT16_MIN : signed_value > INT16_MAX ? INT16_MAX
                                                                                                : signed_value);
  return true;
}

}  // namespace

bool read_palette_file(const std::string& name, ColourTable& table) {
  // Non-blocking, so that a FIFO without a writer is refused instead of waited for.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    report_unreadable(name, std::strerror(errno));
    return false;
  }
  struct stat info;
  const char* refusal = nullptr;
  if (::fstat(fd, &info) != 0)
    refusal = std::strerror(errno);
  else if (S_ISDIR(info.st_mode))
    refusal = std::strerror(EISDIR);
  else if (!S_ISREG(info.st_mode))
    refusal = "Not a regular file";
  if (refusal != nullptr) {
    report_unreadable(name, refusal);
    ::close(fd);
    return false;
  }
  FileCharacters in(fd);
  for (int i = 0; i < band_count && read_int16(in, table[i]); ++i) {
  }
  if (in.error() != 0) report_unreadable(name, std::strerror(in.error()));
  ::close(fd);
  return in.error() == 0;
}

void load_palette_file(int16_t k) {
  clear_screen(0);
  console_printf("\n\n\n\tEnter palette file name  ");
  std::string name;
  console_read_word(name);
  read_palette_file(name, colour_tables[k]);
}
