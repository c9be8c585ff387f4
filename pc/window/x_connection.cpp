#include "pc/window/x_connection.h"

#ifdef CPLANE_HAVE_X11

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

// libX11 1.7 and later; null before.
#pragma weak XSetIOErrorExitHandler

namespace {

std::atomic<bool> connection_lost{false};
std::atomic<Display*> watched{nullptr};  // the display whose loss returns to its caller
char lost_line[512];                     // written as it stands where the process must end at once
size_t lost_line_length = 0;

void end_at_once() {
  for (size_t written = 0; written < lost_line_length;) {
    const ssize_t n = write(STDERR_FILENO, lost_line + written, lost_line_length - written);
    if (n <= 0) break;
    written += size_t(n);
  }
  _exit(2);
}

// Xlib's handler of a lost connection, called on the thread that met it. When
// it returns, Xlib calls the display's exit handler, which ends the process
// unless it is ours.
int note_lost_connection(Display* display) {
  connection_lost = true;
  if (display != watched.load() || XSetIOErrorExitHandler == nullptr) end_at_once();
  return 0;
}

// The exit handler of the watched display: returns, so that the program goes
// on. Xlib took the display's lock for a process about to end: given back.
void go_on_without_connection(Display* display, void*) { XUnlockDisplay(display); }

}  // namespace

XConnection::XConnection(SDL_Window* window, const std::string& line) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  display_ = display;
  window_ = info.info.x11.window;
  fd_ = ConnectionNumber(display);
  // Xlib's events as SDL events too, for the window's destruction, which SDL lets pass.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  Display* none = nullptr;
  if (!watched.compare_exchange_strong(none, display)) return;
  const std::string text = line + "\n";
  lost_line_length = std::min(text.size(), sizeof lost_line);
  std::memcpy(lost_line, text.data(), lost_line_length);
  XSetIOErrorHandler(note_lost_connection);
  if (XSetIOErrorExitHandler != nullptr) XSetIOErrorExitHandler(display, go_on_without_connection, nullptr);
}

bool XConnection::flush_and_look() const {
  auto* display = static_cast<Display*>(display_);
  return display != nullptr && !lost() && XEventsQueued(display, QueuedAfterFlush) > 0;
}

bool XConnection::lost() { return connection_lost; }

bool XConnection::destroys_window(const SDL_Event& event) const {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify && x.xdestroywindow.window == window_ && window_ != 0;
}

#else

XConnection::XConnection(SDL_Window*, const std::string&) {}
bool XConnection::flush_and_look() const { return false; }
bool XConnection::lost() { return false; }
bool XConnection::destroys_window(const SDL_Event&) const { return false; }

#endif
