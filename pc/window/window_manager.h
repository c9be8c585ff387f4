// Whether the desktop's window manager can be asked to show a window full
// screen. SDL asks it, and where none answers (a bare X server, a program alone
// in an X session) SDL believes the window full screen while it is not.
#pragma once

#include <SDL2/SDL.h>

// True when SDL's full screen can be trusted for `window`: an X window manager
// that says it supports full screen windows, or any other kind of display. False
// on an X server without such a window manager.
bool window_manager_takes_full_screen(SDL_Window* window);
