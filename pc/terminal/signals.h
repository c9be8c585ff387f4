// The terminal's part in the program's signal policy (start/signal_policy.h),
// and what the policy leaves for the presentation to see. Everything here is
// async-signal-safe: a signal handler may call it at any moment.
#pragma once

// Before the process stops: the terminal is handed back as it was found
// (suspend_tty), and whether it was taken is remembered for the continue.
void hand_back_terminal_for_stop();
// After the process continues: raw mode again if it was on before the stop
// and the process group is the terminal's foreground (continued by `bg`, it
// stays handed back until a later continue finds it there), and a redraw
// requested.
void take_terminal_after_stop();

// Notes that the screen must be drawn again (after a resize or a continue).
void request_redraw();
// True once after a request: the screen must be drawn again.
bool take_redraw_request();
// A descriptor that is readable from a request until it is taken, so that a
// wait for input ends also at a request that came just before it began;
// made by the first call, on the main thread; -1 when no pipe can be made.
int redraw_request_fd();
