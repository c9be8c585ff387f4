// Palette file reader: any file contents fill the table from its leading
// integers, as an independent reading of the same bytes says, and never more.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/palette_file.h"
#include "fuzz/fuzz_check.h"
#include "pc/headless/headless_session.h"

namespace {

bool is_blank(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// The entries a "%d" reading of `data` gives, from `before`; saturating at 16 bits.
void expected_table(const uint8_t* data, size_t size, const ColourTable& before, ColourTable& out) {
  for (int i = 0; i < band_count; ++i) out[i] = before[i];
  size_t at = 0;
  for (int i = 0; i < band_count; ++i) {
    while (at < size && is_blank(data[at])) ++at;
    bool negative = false;
    if (at < size && (data[at] == '+' || data[at] == '-')) negative = data[at++] == '-';
    if (at >= size || !is_digit(data[at])) return;
    long value = 0;
    for (; at < size && is_digit(data[at]); ++at) value = value > 100000 ? value : value * 10 + (data[at] - '0');
    if (negative) value = -value;
    out[i] = static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("palette", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  for (size_t written = 0; written < size;) {
    const ssize_t n = ::write(fd, data + written, size - written);
    FUZZ_CHECK(n > 0);
    written += static_cast<size_t>(n);
  }
  ColourTable table, want;
  for (int i = 0; i < band_count; ++i) table[i] = static_cast<int16_t>(1000 + i);
  expected_table(data, size, table, want);
  HeadlessSession session("");  // the PC that would report a failure
  const bool ok = read_palette_file("/proc/self/fd/" + std::to_string(fd), table);
  ::close(fd);
  FUZZ_CHECK(ok);
  for (int i = 0; i < band_count; ++i) FUZZ_CHECK(table[i] == want[i]);
  return 0;
}
