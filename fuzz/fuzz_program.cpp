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
#include <iterator>
#include <string>
#include <string_view>

#include "common/view_state.h"
#include "control/program_entry.h"
#include "control/program_state.h"
#include "fuzz/fuzz_check.h"
#include "pc/bios_keys.h"
#include "pc/headless/headless_session.h"

namespace {

constexpr size_t header_size = 6;
constexpr size_t max_answer_bytes = 120;  // the five answers and the keys typed among them
constexpr size_t max_view_bytes = 8;      // keys at the waits after the pictures

// The display mode screen's keys, and each palette screen's, in menu order.
constexpr PcKey mode_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4, PcKey::f5, PcKey::f6, PcKey::f7};
constexpr PcKey vga_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4, PcKey::f5, PcKey::f6, PcKey::f9, PcKey::f10};
constexpr PcKey ega_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f10};
constexpr PcKey cga_keys[] = {PcKey::f1, PcKey::f2, PcKey::f3, PcKey::f4, PcKey::f9, PcKey::f10};
constexpr PcKey hercules_keys[] = {PcKey::f1, PcKey::f2, PcKey::f10};

// The key as a script byte stream: 0, then its code.
std::string typed(PcKey key) { return std::string(1, '\0') + static_cast<char>(extended_code(bios_code(key))); }

PcKey palette_key(uint8_t mode_choice, uint8_t byte) {
  switch (mode_choice) {
    case 0: case 1: return hercules_keys[byte % std::size(hercules_keys)];
    case 2: return cga_keys[byte % std::size(cga_keys)];
    case 6: return vga_keys[byte % std::size(vga_keys)];
    default: return ega_keys[byte % std::size(ega_keys)];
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
  const uint8_t mode_choice = data[0] % std::size(mode_keys);
  const bool fixed_point = data[4] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + header_size), size - header_size);
  const std::string_view answers = rest.substr(0, max_answer_bytes);
  const std::string_view view_keys = rest.substr(answers.size(), max_view_bytes);

  const int palette_fd = memfd_create("palette", MFD_CLOEXEC);
  FUZZ_CHECK(palette_fd >= 0);
  FUZZ_CHECK(::write(palette_fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size()));

  std::string script = typed(mode_keys[mode_choice]);
  const PcKey palette = palette_key(mode_choice, data[1]);
  script += typed(palette);
  if (palette == PcKey::f9 || palette == PcKey::f10) script += "/proc/self/fd/" + std::to_string(palette_fd) + "\n";
  script += typed(PcKey::f4) + std::to_string(data[2] % 13 - 4) + "\n";  // F4: a small typed budget
  script += typed(data[3] & 1 ? PcKey::f2 : PcKey::f1);                  // the plane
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
