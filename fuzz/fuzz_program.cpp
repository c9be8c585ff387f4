// The whole program on the headless PC, driven by keys made from the input.
// The dialogue's menu choices come from the first bytes, so that every input
// reaches the typed answers; the budget typed is always small (-4 to 8) and
// the keys after the dialogue are few, so each run ends in milliseconds, with
// End (status 0), the end of the keys (2) or a floating-point error (3).
// A palette file choice reads a file holding the input's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/view_state.h"
#include "control/program_entry.h"
#include "control/program_state.h"
#include "fuzz/fuzz_check.h"
#include "pc/none/headless_session.h"

namespace {

constexpr size_t header_size = 6;
constexpr size_t max_answer_bytes = 120;  // the five answers and the keys typed among them
constexpr size_t max_view_bytes = 8;      // keys at the waits after the pictures

// Each palette screen's keys, in the order of its menu.
constexpr uint8_t vga_keys[] = {59, 60, 61, 62, 63, 64, 67, 68};
constexpr uint8_t ega_keys[] = {59, 60, 61, 68};
constexpr uint8_t cga_keys[] = {59, 60, 61, 62, 67, 68};
constexpr uint8_t hercules_keys[] = {59, 60, 68};

std::string extended(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }

uint8_t palette_key(uint8_t mode_choice, uint8_t byte) {
  switch (mode_choice) {
    case 0: case 1: return hercules_keys[byte % sizeof hercules_keys];
    case 2: return cga_keys[byte % sizeof cga_keys];
    case 6: return vga_keys[byte % sizeof vga_keys];
    default: return ega_keys[byte % sizeof ega_keys];
  }
}

const std::filesystem::path& print_dir() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/cplane-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(name) != nullptr);
    return std::filesystem::path(name);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < header_size) return 0;
  const uint8_t mode_choice = data[0] % 7;
  const bool fixed_point = data[4] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + header_size), size - header_size);
  const std::string_view answers = rest.substr(0, max_answer_bytes);
  const std::string_view view_keys = rest.substr(answers.size(), max_view_bytes);

  const int palette_fd = memfd_create("palette", MFD_CLOEXEC);
  FUZZ_CHECK(palette_fd >= 0);
  FUZZ_CHECK(::write(palette_fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size()));

  std::string script = extended(static_cast<uint8_t>(59 + mode_choice));
  const uint8_t palette = palette_key(mode_choice, data[1]);
  script += extended(palette);
  if (palette >= 67) script += "/proc/self/fd/" + std::to_string(palette_fd) + "\n";
  script += extended(62) + std::to_string(data[2] % 13 - 4) + "\n";  // F4: a small typed budget
  script += extended(static_cast<uint8_t>(59 + (data[3] & 1)));       // the plane
  script += answers;
  script += view_keys;

  reset_program_state();
  HeadlessSession session(std::move(script), PcSettings{print_dir()});
  const int status = session.run(program_entry, fixed_point ? std::vector<std::string>{"1"} : std::vector<std::string>{});
  ::close(palette_fd);
  FUZZ_CHECK(status == 0 || status == 2 || status == 3);
  FUZZ_CHECK(status == 0 ? session.last_error().empty() : !session.last_error().empty());
  return 0;
}
