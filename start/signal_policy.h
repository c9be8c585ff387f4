// The program's one signal policy, the same for every presentation. Installed
// once, on the program's main thread, before any other thread is started.
//  - A signal whose default action ends the process restores the terminal
//    (raw mode off, main screen, cursor shown, colours reset), then is raised
//    again with its default action, so that the shell sees the signal. A
//    window needs nothing: the display server cleans up after the process.
//  - SIGTSTP (and SIGTTIN, SIGTTOU) hands the terminal back and stops;
//    SIGCONT takes it again, when the program is the terminal's foreground,
//    and asks for the screen to be drawn again, as SIGWINCH does. In the
//    background the terminal is not touched (pc/terminal/tty_state.h).
//  - SIGPIPE is ignored: a write to a closed pipe fails (EPIPE) and is reported.
// The handlers call only async-signal-safe functions. Those not caused by a
// thread's own fault are handed to the main thread, which writes to the
// terminal and holds them while it writes (SignalsHeld); a continue is handed
// on without a second SIGCONT, which would undo a stop that came meanwhile.
#pragma once

void install_signal_policy();
