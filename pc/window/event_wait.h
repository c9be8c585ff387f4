// The window thread's wait for its next SDL event, which any thread can cut
// short. On an X window the thread sleeps on the server's connection and a
// descriptor of its own, so that waking it is no X request: only the window's
// thread ever talks to the server, and a lost connection reaches that thread
// alone (see x_connection.h). Elsewhere it sleeps in SDL, woken by an SDL
// event of its own (or looks again every 20 ms when SDL has none to spare).
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "pc/window/x_connection.h"

class EventWait {
 public:
  // On the window's thread, once the window is open; `lost_line` as for XConnection.
  EventWait(SDL_Window* window, const std::string& lost_line);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // The window's thread: the next event into `event`, waiting for at most
  // `timeout_ms` (-1: as long as it takes); false when none came, because the
  // time ran out, wake() was called or the connection is lost.
  bool next(SDL_Event& event, int timeout_ms);
  // Any thread: ends the wait under way, or the next one.
  void wake();
  // True once the connection to the display server is lost: the window is gone.
  bool connection_lost() const { return XConnection::lost(); }
  // True when `event` says that another program destroyed the window.
  bool destroys_window(const SDL_Event& event) const { return x_.destroys_window(event); }

 private:
  bool next_from_sdl(SDL_Event& event, int timeout_ms);

  XConnection x_;
  int wake_fd_ = -1;                    // an eventfd, on an X window
  uint32_t wake_event_ = uint32_t(-1);  // an SDL event type elsewhere; -1 when SDL had none
};
