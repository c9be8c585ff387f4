// The terminal's modes as this program changes them, and their restoration.
// restore_tty(), suspend_tty() and resume_tty() are async-signal-safe: they use
// only write(), poll(), tcsetattr(), tcgetpgrp() and the signal mask, so a
// signal handler may call them at any moment; the changes themselves are made
// with the asynchronous signals held, so that no handler sees half of one.
// Nothing here touches a terminal of which this process group is not the
// foreground (a job put in the background by the shell).
#pragma once

// Saves the settings of `fd` (unless raw mode is already on) and puts it into raw mode: no echo, no
// line editing, bytes delivered one by one, no output processing. Ctrl-C and
// Ctrl-\ still raise their signals so that the program can be stopped.
// Returns false when `fd` is not a terminal.
bool enter_raw_mode(int fd);

// Opens a descriptor of its own on the terminal of `out_fd` that never blocks,
// for terminal_output_fd(): a reader that stops reading (a terminal that no
// longer takes output) then cannot keep the program, nor its restore, waiting
// for good. The descriptor of the shell is left blocking. Without one (the
// terminal cannot be opened again), output goes to `out_fd` itself.
void open_terminal_output(int out_fd);
// Where output meant for `fd` goes: the non-blocking descriptor when `fd` is
// the one it was opened for, else `fd`.
int terminal_output_fd(int fd);

// True when `fd` is the process's controlling terminal and another process
// group is its foreground: this program runs in the background.
bool terminal_in_background(int fd);
// Returns once the terminal of `fd` is not in the background, stopping the
// process group meanwhile (SIGTTOU, as the kernel stops a background job that
// writes to a terminal with tostop), so that the shell reports the job as
// stopped and `fg` continues it. Must be called with signals deliverable, on
// the main thread. Returns at once when SIGTTOU is ignored: the starter then
// allows output from the background.
void wait_for_foreground(int fd);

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
// Notes whether the main screen's cursor stands at the start of a line, so
// that the end of the program leaves the shell a fresh line (a line break is
// written when it does not).
void note_line_start(bool at_start);
// Notes that the main screen holds rows below the cursor that the program drew
// (a message on its bottom rows): the end of the program erases them.
void note_erase_below_at_end(bool erase);

// How many times the terminal was handed back for a stop: output begun before
// a hand-back is not finished after it (the screen is drawn anew instead).
unsigned terminal_handovers();

// Ends a sequence cut short, turns mouse reports off, puts the user's title
// back, leaves the alternate screen if active, resets colours, shows the
// cursor, ends a line left unfinished, erases the rows below it that the
// program drew (note_erase_below_at_end) and applies the saved settings. Does
// nothing when raw mode is not on, so it may be called any number of times.
// When the terminal takes no output, the sequences are given up after a
// second and the settings are applied all the same.
void restore_tty();

// The same for a stop, keeping the note of the alternate screen so that a stop
// at any moment of leaving or entering it hands back the main screen, and
// leaving the line as it is (the shell reports the stop on a line of its own);
// returns whether raw mode was on. resume_tty() applies raw mode again, unless
// the terminal is in the background; it returns whether it did.
bool suspend_tty();
bool resume_tty();
