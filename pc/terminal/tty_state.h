// The terminal's modes as this program changes them, and their restoration.
// restore_tty(), suspend_tty() and resume_tty() are async-signal-safe: they use
// only write(), tcsetattr() and the signal mask, so a signal handler may call
// them at any moment; the changes themselves are made with the asynchronous
// signals held, so that no handler sees half of one.
#pragma once

// Saves the settings of `fd` (unless raw mode is already on) and puts it into raw mode: no echo, no
// line editing, bytes delivered one by one, no output processing. Ctrl-C and
// Ctrl-\ still raise their signals so that the program can be stopped.
// Returns false when `fd` is not a terminal.
bool enter_raw_mode(int fd);


// Notes that the screen shown is the alternate one, so that restoring leaves it.
void note_alternate_screen(bool active);
bool alternate_screen_active();
// Notes that mouse reports are on, so that handing the terminal back (also for
// a stop) turns them off; and that the user's title was saved on the terminal's
// title stack, so that restoring puts it back.
void note_mouse_reports(bool on);
bool mouse_reports_noted();
void note_title_saved(bool saved);
bool title_saved_noted();

// Ends a sequence cut short, turns mouse reports off, puts the user's title
// back, leaves the alternate screen if active, resets colours, shows the cursor
// and applies the saved settings. Does nothing when
// raw mode is not on, so it may be called any number of times.
void restore_tty();

// The same for a stop, keeping the note of the alternate screen so that a stop
// at any moment of leaving or entering it hands back the main screen; returns
// whether raw mode was on. resume_tty() applies raw mode again.
bool suspend_tty();
void resume_tty();
