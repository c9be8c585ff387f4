#include "display/palette_file.h"

#include "common/view_state.h"
#include "pc/platform.h"

namespace {

constexpr const char* palette_file = "palette file";  // as the messages name it

// Characters of an open text file, through a small buffer: never more of the
// file is read than the numbers asked for need.
class FileCharacters {
 public:
  explicit FileCharacters(int file) : file_(file) {}

  // The next character without taking it; -1 at the end of the file or on error.
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[next_]);
  }
  void take() { ++next_; }
  bool failed() const { return failed_; }

 private:
  bool refill() {
    if (failed_ || at_end_) return false;
    const int got = read_text_file(file_, buffer_, sizeof buffer_);
    if (got < 0) failed_ = true;
    if (got <= 0) {
      at_end_ = true;
      return false;
    }
    next_ = 0;
    end_ = static_cast<size_t>(got);
    return true;
  }

  int file_;
  char buffer_[4096];
  size_t next_ = 0, end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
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
  const int file = open_text_file(name, palette_file);
  if (file < 0) return false;
  FileCharacters in(file);
  for (int i = 0; i < band_count && read_int16(in, table[i]); ++i) {
  }
  close_text_file(file);
  return !in.failed();
}

void load_palette_file(int16_t k) {
  clear_screen(0);
  console_printf("\n\n\n\tEnter palette file name  ");
  std::string name;
  console_read_word(name);
  read_palette_file(name, colour_tables[k]);
}
