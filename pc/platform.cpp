// The platform operations of display/platform.h, acting on the installed PC.
#include "display/platform.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/pc.h"

namespace {

// Where a segment:offset address outside the Hercules memory points: a scratch
// area that absorbs reads and writes (a whole segment past any offset), so a
// stray address corrupts nothing.
uint8_t scratch_memory[0x20000];
constexpr uint32_t hercules_base = 0xB0000;  // linear address of segment B000h

// The floating-point error reports of the run time.
constexpr const char* floating_point_messages[] = {
    "Floating point error: Overflow.",  // FloatingPointError::overflow
    "Floating point error: Domain.",    // FloatingPointError::domain
};

}  // namespace

void set_video_mode(int16_t mode) {
  Pc& pc = installed_pc();
  if (!pc.video.set_mode(mode)) return;
  pc.hercules.reset();
  pc.console.blank();
}

void clear_screen(int16_t area) {
  (void)area;
  installed_pc().console.clear();
}

void set_colour(int16_t colour) { installed_pc().video.set_colour(colour); }

void set_pixel(int16_t x, int16_t y) { installed_pc().video.set_pixel(x, y); }

int16_t get_pixel(int16_t x, int16_t y) { return static_cast<int16_t>(installed_pc().video.get_pixel(x, y)); }

void remap_palette(int16_t entry, int32_t colour) { installed_pc().video.remap_palette(entry, colour); }

void select_cga_palette(int16_t palette) { installed_pc().video.select_cga_palette(palette); }

int16_t read_key() { return static_cast<int16_t>(installed_pc().keyboard.read_key()); }

bool key_waiting() { return installed_pc().keyboard.key_waiting(); }

void write_port(uint16_t port, uint8_t value) { installed_pc().hercules.write_port(port, value); }

uint8_t* display_memory_at(uint16_t segment, uint16_t offset) {
  const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
  if (linear >= hercules_base && linear < hercules_base + HerculesAdapter::memory_size) {
    return installed_pc().hercules.memory() + (linear - hercules_base);
  }
  return scratch_memory + offset;
}

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[512];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(again);
    installed_pc().console.write(std::string_view(small, static_cast<size_t>(length)));
    return;
  }
  std::vector<char> large(static_cast<size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  installed_pc().console.write(std::string_view(large.data(), static_cast<size_t>(length)));
}

bool console_read_int16(int16_t& value) { return installed_pc().formatted_input.read_int16(value); }

bool console_read_real(float& value) { return installed_pc().formatted_input.read_real(value); }

bool console_read_word(std::string& word) { return installed_pc().formatted_input.read_word(word); }

void exit_program(int status) { throw ProgramExit{status}; }

void report_floating_point_error(FloatingPointError error) {
  Pc& pc = installed_pc();
  pc.video.set_mode(text_mode);
  pc.hercules.reset();
  pc.set_exit_message(floating_point_messages[static_cast<int>(error)]);
  throw ProgramExit{3};
}
