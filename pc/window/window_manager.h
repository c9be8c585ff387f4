// What the desktop's window manager does for a window: whether there is one
// that frames it, and whether it can be asked to show it full screen. SDL asks
// for full screen, and where nobody answers (a bare X server, a program alone in
// an X session) SDL believes the window full screen while it is not.
#pragma once

#include <SDL2/SDL.h>

// True on an X server where a window manager runs (it frames the windows and
// tells how, a moment after they are shown); false elsewhere.
bool window_manager_frames_windows(SDL_Window* window);

// True when SDL's full screen can be trusted for `window`: an X window manager
// that says it supports full screen windows, or any other kind of display. False
// on an X server without such a window manager.
bool window_manager_takes_full_screen(SDL_Window* window);

// Makes an X error about a window that no longer exists (BadWindow, or
// BadDrawable for a drawing request: a request still on its way when its window
// was destroyed, as the program closes or by another program) harmless.
// Other X errors go on to the handler installed before, SDL's, which ends the
// process as Xlib does. Call after SDL has started its video.
void survive_vanished_windows();

// The X display under `window`, for finish_x_requests once the window is
// destroyed; null when it is not an X window.
void* x_display_handle(SDL_Window* window);
// Waits until the X server has answered every request sent on `display` (from
// x_display_handle; nothing when null), so that the errors of requests about a
// window already gone meet survive_vanished_windows's handler, not Xlib's,
// which SDL puts back as it ends.
void finish_x_requests(void* display);
