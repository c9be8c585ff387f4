// The platform operations, as the program calls them: graphics, console, keyboard,
// the Hercules adapter's ports and memory, named text files, and the ways the
// program ends. They are provided by the emulated PC (pc/platform.cpp); nothing
// above this header knows that it runs on Linux or which presentation shows the
// screen.
#pragma once

#include <cstdint>
#include <string>

// Graphics. x is the column and y the row, from 0 at the top left.
void set_video_mode(int16_t mode);  // 4, 13, 14, 16, 18: cleared, default palette; -1: start-up text mode
void clear_screen(int16_t area);    // 0: blank the text screen, cursor to the top left
void set_colour(int16_t colour);    // above the mode's highest index, or negative: the highest
void set_pixel(int16_t x, int16_t y);  // in the current colour; off-screen positions are ignored
int16_t get_pixel(int16_t x, int16_t y);
void remap_palette(int16_t entry, int32_t colour);  // mode 18; 0x00BBGGRR, 6-bit components
void select_cga_palette(int16_t palette);           // mode 4; 2: light green, light red, yellow

// Keyboard. An extended key takes two reads: 0, then its code.
int16_t read_key();  // waits for a key; no echo
bool key_waiting();  // true when a key is buffered; takes nothing

// Hercules adapter.
void write_port(uint16_t port, uint8_t value);
uint8_t* display_memory_at(uint16_t segment, uint16_t offset);  // 0xB000:0 is the 64 KiB display memory

// Console text: printf-style output of the program's texts.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Console formatted input, as scanf reads a line-buffered console: each reads
// one value from the typed text, typing a line (echoed) only when no unread
// text is left. Blanks, tabs and line ends before the value are skipped. After
// a value the rest of its line stays for the next read, so several answers can
// be typed on one line. When the text does not begin with a value of the kind
// asked, the variable keeps its value, false is returned and the rest of that
// line is discarded. read_key never sees text already typed into a line.
bool console_read_int16(int16_t& value);  // "%d": an integer beyond 16 bits stores the nearest 16-bit value
bool console_read_real(float& value);     // "%f": decimal; beyond the float range stores the largest float
bool console_read_word(std::string& word);  // "%s": one word, no blanks

// Named text files, read only. open_text_file opens `name` for reading: only a
// regular file is taken (a directory, FIFO or device is refused at once, never
// waited for). On failure it reports "cannot read WHAT "NAME": REASON" to the
// user and returns -1; else a handle. read_text_file fills `buffer` with up to
// `size` bytes and returns how many, 0 at the end of the file, or -1 after
// reporting a read error the same way. close_text_file releases the handle.
int open_text_file(const std::string& name, const char* what);
int read_text_file(int file, char* buffer, int size);
void close_text_file(int file);

// Endings. None returns: each unwinds to the program's entry, which restores the
// text mode and the user's terminal and exits with the status.
[[noreturn]] void exit_program(int status);
enum class FloatingPointError { overflow, domain };
[[noreturn]] void report_floating_point_error(FloatingPointError error);  // status 3
