// The platform operations of pc/platform.h, acting on the installed PC.
#include "pc/platform.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/pc.h"
#include "pc/program_exit.h"
#include "pc/text_file.h"
#include "pc/user_message.h"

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

// The named text files open now; a handle is an index into it.
struct OpenTextFile {
  int fd = -1;  // -1: the slot is free
  std::string name;
  const char* what = "";
};
// Grows only when no slot is free and never shrinks, so a handle stays the index of its file until
// it is closed; after that the same number can be given out again.
std::vector<OpenTextFile> open_text_files;

void report_unreadable(const std::string& name, const char* what, const std::string& reason) {
  installed_pc().report(std::string("cannot read ") + what + " \"" + shown_in_message(name) + "\": " + reason);
}

}  // namespace

void set_video_mode(int16_t mode) {
  Pc& pc = installed_pc();
  // When set_mode returns false, the Hercules adapter and the console stay as they were.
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
  // The segment counts in 16-byte steps: B800h:0000h gives B8000h, which lies 8000h into the
  // Hercules memory and is the same byte as B000h:8000h. The sum is held in 32 bits, so it does
  // not wrap at 1 MiB.
  const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
  if (linear >= hercules_base && linear < hercules_base + HerculesAdapter::memory_size) {
    return installed_pc().hercules.memory() + (linear - hercules_base);
  }
  // The segment plays no part here, so stray addresses with equal offsets share bytes. The offset
  // is at most FFFFh, which leaves more than 64 KiB of the area from the returned pointer on.
  return scratch_memory + offset;
}

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so a text too long for the small buffer needs this second
  // list to be formatted again; each way out has to end it with va_end.
  va_list again;
  va_copy(again, args);
  char small[512];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  // The length leaves out the closing NUL, so 511 characters fit whole, while 512 would have lost
  // the last one.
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

int open_text_file(const std::string& name, const char* what) {
  installed_pc().presentation().bring_file(name);
  std::string reason;
  const int fd = open_regular_file(name, reason);
  if (fd < 0) {
    report_unreadable(name, what, reason);
    return -1;
  }
  size_t slot = 0;
  while (slot < open_text_files.size() && open_text_files[slot].fd >= 0) ++slot;
  if (slot == open_text_files.size()) open_text_files.emplace_back();
  // Only the pointer `what` is kept, so its text has to outlive the open file: a later read error
  // prints it.
  open_text_files[slot] = OpenTextFile{fd, name, what};
  return static_cast<int>(slot);
}

int read_text_file(int file, char* buffer, int size) {
  // A handle out of range or already closed gives -1 without a message, as there is no file name
  // to report.
  if (file < 0 || static_cast<size_t>(file) >= open_text_files.size() || open_text_files[file].fd < 0) return -1;
  const OpenTextFile& open = open_text_files[file];
  std::string reason;
  const long got = read_file_bytes(open.fd, buffer, size, reason);
  if (got < 0) report_unreadable(open.name, open.what, reason);
  return static_cast<int>(got);
}

void close_text_file(int file) {
  if (file < 0 || static_cast<size_t>(file) >= open_text_files.size() || open_text_files[file].fd < 0) return;
  ::close(open_text_files[file].fd);
  // Sets fd back to -1, which frees the slot and makes a second close do nothing while the slot
  // stays free.
  open_text_files[file] = OpenTextFile{};
}

void exit_program(int status) { throw ProgramExit{status}; }

void report_floating_point_error(FloatingPointError error) {
  Pc& pc = installed_pc();
  pc.video.set_mode(text_mode);
  pc.hercules.reset();
  // The enumerator's value is the index, so the messages have to stand in the order of
  // FloatingPointError.
  throw ProgramExit{3, floating_point_messages[static_cast<int>(error)]};
}
