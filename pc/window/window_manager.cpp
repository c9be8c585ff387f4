#include "pc/window/window_manager.h"

#ifdef CPLANE_HAVE_X11

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

XErrorHandler handler_before = nullptr;

int ignore_vanished_window(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable || handler_before == nullptr) return 0;
  return handler_before(display, error);
}

// The 32-bit items (atoms, window ids) of property `name` of `window`, empty when
// it has none of `type` or the window does not exist.
std::vector<unsigned long> property_items(Display* display, Window window, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A window id left behind by a window manager that has gone raises BadWindow,
  // which Xlib's usual handler answers by ending the process.
  XSync(display, False);
  auto before = XSetErrorHandler(ignore_x_error);
  int got = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                               &actual_type, &format, &count, &after, &data);
  XSync(display, False);
  XSetErrorHandler(before);
  if (got == Success && data != nullptr) {
    // Xlib hands 32-bit items over as an array of long.
    if (actual_type == type && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      items.assign(longs, longs + count);
    }
    XFree(data);
  }
  return items;
}

// The window manager check of the EWMH: the root names a window that names itself.
bool window_manager_running(Display* display, Window root) {
  std::vector<unsigned long> check = property_items(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return false;
  std::vector<unsigned long> again = property_items(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !again.empty() && again[0] == check[0];
}

// The X display of `window`; null when it is not an X window.
Display* x_display_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

bool window_manager_frames_windows(SDL_Window* window) {
  Display* display = x_display_of(window);
  return display != nullptr && window_manager_running(display, DefaultRootWindow(display));
}

bool window_manager_takes_full_screen(SDL_Window* window) {
  Display* display = x_display_of(window);
  if (display == nullptr) return true;
  Window root = DefaultRootWindow(display);
  if (!window_manager_running(display, root)) return false;
  std::vector<unsigned long> supported = property_items(display, root, "_NET_SUPPORTED", XA_ATOM);
  return std::ranges::find(supported, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)) != supported.end();
}

void survive_vanished_windows() {
  const XErrorHandler before = XSetErrorHandler(ignore_vanished_window);
  if (before != ignore_vanished_window) handler_before = before;
}

void* x_display_handle(SDL_Window* window) { return x_display_of(window); }

void finish_x_requests(void* display) {
  if (display != nullptr) XSync(static_cast<Display*>(display), False);
}

#else

bool window_manager_frames_windows(SDL_Window*) { return false; }
bool window_manager_takes_full_screen(SDL_Window*) { return true; }
void survive_vanished_windows() {}
void* x_display_handle(SDL_Window*) { return nullptr; }
void finish_x_requests(void*) {}

#endif
