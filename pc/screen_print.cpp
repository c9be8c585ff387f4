/*
 * Saves a monitor frame as a numbered file in one directory. A print opens the directory, looks
 * once for the highest number there, encodes the whole content in memory, and only then creates
 * the file and gives it a name. The number to use next lives in the printer and only grows.
 * Failures come back as a reason in the outcome, beside the path that was tried.
 */
#include "pc/screen_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/new_file.h"
#include "pc/numbered_names.h"

namespace {

constexpr std::string_view name_start = "screen-";
constexpr int name_attempts = 1000;                // names taken meanwhile before giving up

// A directory held open for the *at calls; closed on every way out.
class OpenDirectory {
 public:
  explicit OpenDirectory(const std::filesystem::path& dir)
      : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The highest print number among the directory's names; 0 if none or unreadable.
int64_t highest_print_in(int dir_fd) { return highest_number_in(dir_fd, screen_print_number); }

// Only the PNG way can fail and fill `error`; a text screen ignores the text chunks.
bool encode_print(const MonitorFrame& frame, const PngTextPairs* text, std::string& bytes, std::string& error) {
  if (frame.shown == Shown::text) {
    bytes = text_screen_print(frame);
    return true;
  }
  PngOptions options;
  options.colours = frame.colours;
  options.text = text;
  return encode_indexed_png(frame.picture, options, bytes, error);
}

}  // namespace

std::string screen_print_name(int64_t number, bool text) {
  // The longest 64-bit number takes 20 characters, so a name needs at most 32 bytes with its end.
  char name[48];
  std::snprintf(name, sizeof name, "screen-%03lld.%s", static_cast<long long>(number), text ? "txt" : "png");
  return name;
}

int64_t screen_print_number(std::string_view name) { return number_in_name(name, name_start, {".png", ".txt"}); }

std::string text_screen_print(const MonitorFrame& frame) {
  std::string text;
  for (int row = 0; row < Console::rows; ++row) {
    const std::string_view line(frame.cells.data() + row * Console::cols, Console::cols);
    const size_t end = line.find_last_not_of(' ');
    text.append(end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1));
    text.push_back('\n');
  }
  return text;
}

PrintOutcome ScreenPrinter::print(const MonitorFrame& frame, const PngTextPairs* text) {
  const bool text_screen = frame.shown == Shown::text;
  PrintOutcome outcome;
  const OpenDirectory dir(dir_);
  // Read at once, before another call can change errno.
  const int dir_error = dir.fd() < 0 ? errno : 0;
  if (!scanned_ && dir_error == 0) {
    // Attempts made while the directory could not be opened have already used numbers: after two
    // of them, a highest print of 7 gives 8, but an empty directory gives 3.
    next_ = std::max(next_, highest_print_in(dir.fd()) + 1);
    scanned_ = true;
  }
  // Named before the checks below, so that a failed print can still tell which file it meant.
  outcome.path = dir_ / screen_print_name(next_++, text_screen);
  if (dir_error != 0) {
    outcome.reason = std::strerror(dir_error);
    return outcome;
  }
  std::string bytes;
  if (!encode_print(frame, text, bytes, outcome.reason)) return outcome;
  NewFile file(dir.fd(), bytes);
  int error = file.error();
  if (error == 0) {
    error = file.take_name(outcome.path.filename().string());
    // The first try counts as one, so at most 1000 names are tried; after that EEXIST is reported
    // like any other error.
    for (int taken = 1; error == EEXIST && taken < name_attempts; ++taken) {
      outcome.path = dir_ / screen_print_name(next_++, text_screen);  // taken meanwhile: the next number
      error = file.take_name(outcome.path.filename().string());
    }
  }
  if (error != 0) {
    outcome.reason = std::strerror(error);
    return outcome;
  }
  outcome.written = true;
  return outcome;
}
