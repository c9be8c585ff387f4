#include "start/presentation_choice.h"

#ifdef CPLANE_HAVE_WEB

#include <cstdlib>

#include "fractal/web/page_row_source.h"
#include "pc/web/web_presentation.h"

// The browser build has the page and nothing else; its rows come from the page's
// workers, and CPLANE_KEYS (the page's &keys=) types first.
std::unique_ptr<Presentation> make_presentation(std::string&) {
  install_page_row_source();
  return make_web_presentation(std::getenv("CPLANE_KEYS"));
}

#else

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "pc/headless/headless_presentation.h"
#include "pc/user_message.h"
#ifdef CPLANE_HAVE_TERMINAL
#include "pc/terminal/terminal_presentation.h"
#endif
#ifdef CPLANE_HAVE_WINDOW
#include "start/window_module.h"
#endif

namespace {

#ifdef CPLANE_HAVE_WINDOW
bool display_server_reachable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}
#endif

// The presentations to try when CPLANE_DISPLAY does not name one, best first.
std::vector<std::string> default_displays() {
  std::vector<std::string> displays;
#ifdef CPLANE_HAVE_WINDOW
  if (display_server_reachable()) displays.push_back("window");
#endif
#ifdef CPLANE_HAVE_TERMINAL
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) displays.push_back("terminal");
#endif
  displays.push_back("none");
  return displays;
}

std::unique_ptr<Presentation> make_named_presentation(const std::string& display, std::string& error) {
  if (display == "none") return make_none_presentation(std::getenv("CPLANE_KEYS"));
#ifdef CPLANE_HAVE_TERMINAL
  if (display == "terminal") return make_terminal_presentation();
#endif
#ifdef CPLANE_HAVE_WINDOW
  if (display == "window") return load_window_presentation();
#endif
  if (display == "terminal" || display == "window") {
    error = "CPLANE_DISPLAY=" + display + ": this build has no " + display + " presentation";
  } else {
    error = "CPLANE_DISPLAY=" + shown_in_message(display) + ": expected window, terminal or none";
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Presentation> make_presentation(std::string& error) {
  const char* asked = std::getenv("CPLANE_DISPLAY");
  const bool chosen = asked && *asked;
  const std::vector<std::string> displays = chosen ? std::vector<std::string>{asked} : default_displays();
  for (size_t i = 0; i < displays.size(); ++i) {
    try {
      if (auto presentation = make_named_presentation(displays[i], error)) return presentation;
    } catch (const UnusableSetting& unusable) {
      if (i + 1 == displays.size()) throw;
      std::fprintf(stderr, "%s\n", message_line(unusable.what()).c_str());
#ifdef CPLANE_HAVE_WINDOW
    } catch (const WindowModuleMissing& missing) {
      if (i + 1 == displays.size()) throw;
      std::fprintf(stderr, "%s\n", message_line(missing.what()).c_str());
#endif
    } catch (const std::exception&) {
      if (i + 1 == displays.size()) throw;
    }
  }
  return nullptr;
}

#endif  // CPLANE_HAVE_WEB
