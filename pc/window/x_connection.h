// The connection to the X server under an SDL window. Xlib's own answer to a
// lost connection (the server gone, or the window's client killed from
// outside, as `xdotool windowkill` does) is to print its text and end the
// process from whichever thread met it, while the others go on. Watched, a
// lost connection is only noted: the Xlib call that met it returns with an
// error, every later call on the display returns at once, and the window's
// thread ends the program in order. Where libX11 cannot go on after a lost
// connection (before 1.7, or on a display of SDL's other than the window's),
// the process ends at once with status 2 and the line given, as it would in
// order. The window destroyed by another program (`xdotool windowclose`)
// leaves the connection as it was; the window's thread hears of it as an
// event.
#pragma once

#include <SDL2/SDL.h>

#include <string>

class XConnection {
 public:
  // Watches the connection of `window` from now on (the first watch only:
  // there is one window). Not an X window: watches nothing, fd() is -1.
  XConnection(SDL_Window* window, const std::string& lost_line);

  // The descriptor that becomes readable when the server sends something; -1
  // when the window is not an X window.
  int fd() const { return fd_; }
  // Sends the requests Xlib holds back and reads what has come; true when
  // events are then waiting in Xlib, to be taken without waiting.
  bool flush_and_look() const;
  // True once the connection to the server is lost.
  static bool lost();
  // True when `event` says that the window was destroyed (not by SDL, which
  // destroys it only as the window closes).
  bool destroys_window(const SDL_Event& event) const;

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;  // the X window's id
  int fd_ = -1;
};
