// The terminal's modes as this program changes them, and their restoration.
// restore_tty() is async-signal-safe: it uses only write() and tcsetattr(), so
// a signal handler may call it at any moment.
#pragma once

// Saves the settings of `fd` (unless raw mode is already on) and puts it into raw mode: no echo, no
// line editing, bytes delivered one by one, no output processing. Ctrl-C and
// Ctrl-\ still raise their signals so that the program can be stopped.
// Returns false when `fd` is not a terminal.
bool enter_raw_mode(int fd);

// Re-applies raw mode after the terminal was handed back (e.g. on resume).
void reenter_raw_mode();

// Notes that the screen shown is the alternate one, so that restoring leaves it.
void note_alternate_screen(bool active);
bool alternate_screen_active();

// Ends a sequence cut short, leaves the alternate screen if active, resets
// colours, shows the cursor and applies the saved settings. Does nothing when
// raw mode is not on, so it may be called any number of times.
void restore_tty();
