// Builds the PC the environment asks for (CPLANE_DISPLAY, CPLANE_KEYS,
// CPLANE_SCREENSHOT_DIR, ...), installs it, runs `entry` on it and returns the
// exit status; the text mode and the user's terminal are restored on every way
// out, then the messages held meanwhile and the ending's own are written.
#pragma once

int run_on_pc(int argc, char** argv, void (*entry)(int, char**));
