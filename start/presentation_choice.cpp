/*
 * Turns the settings into one running presentation. The browser build has a single answer, the
 * page. Elsewhere a display named by the user is the only candidate, and without a name a list is
 * tried in order until one can be made. A failure before the last candidate moves on to the next;
 * a failure of the last reaches the caller, as its exception or as nullptr.
 */
#include "start/presentation_choice.h"

#ifdef CPLANE_HAVE_WEB

#include "fractal/web/page_row_source.h"
#include "pc/web/web_presentation.h"

// The browser build has the page and nothing else; its rows come from the page's
// workers, and CPLANE_KEYS (the page's &keys=) types first.
std::unique_ptr<Presentation> make_presentation(const PresentationSettings& settings, std::string&) {
  install_page_row_source();
  return make_web_presentation(settings.keys ? settings.keys->c_str() : nullptr);
}

#else

#include <unistd.h>

#include <cstdio>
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

// The presentations to try when CPLANE_DISPLAY does not name one, best first.
std::vector<std::string> default_displays([[maybe_unused]] const PresentationSettings& settings) {
  std::vector<std::string> displays;
#ifdef CPLANE_HAVE_WINDOW
  if (settings.display_server) displays.push_back("window");
#endif
#ifdef CPLANE_HAVE_TERMINAL
  // Both ends must be a terminal: with input redirected or output piped, this candidate is left
  // out.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) displays.push_back("terminal");
#endif
  // Added unconditionally and last, so the list is never empty and has an entry that needs neither
  // a display server nor a terminal.
  displays.push_back("none");
  return displays;
}

std::unique_ptr<Presentation> make_named_presentation(const std::string& display,
                                                      const PresentationSettings& settings, std::string& error) {
  if (display == "none") return make_none_presentation(settings.keys ? settings.keys->c_str() : nullptr);
#ifdef CPLANE_HAVE_TERMINAL
  if (display == "terminal") return make_terminal_presentation(settings.terminal);
#endif
#ifdef CPLANE_HAVE_WINDOW
  if (display == "window") return load_window_presentation(settings.window);
#endif
  // A known name gets here only when its support was not compiled in, which deserves another
  // message than a misspelt one.
  if (display == "terminal" || display == "window") {
    error = "CPLANE_DISPLAY=" + display + ": this build has no " + display + " presentation";
  } else {
    error = "CPLANE_DISPLAY=" + shown_in_message(display) + ": expected window, terminal or none";
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Presentation> make_presentation(const PresentationSettings& settings, std::string& error) {
  // An empty CPLANE_DISPLAY counts as unset and leads to the default list.
  const bool chosen = settings.display && !settings.display->empty();
  const std::vector<std::string> displays =
      chosen ? std::vector<std::string>{*settings.display} : default_displays(settings);
  for (size_t i = 0; i < displays.size(); ++i) {
    try {
      if (auto presentation = make_named_presentation(displays[i], settings, error)) return presentation;
    } catch (const UnusableSetting& unusable) {
      // Rethrowing keeps the exception's own type for the caller, who reports it; only when
      // another candidate remains is the message printed here.
      if (i + 1 == displays.size()) throw;
      std::fprintf(stderr, "%s\n", message_line(unusable.what()).c_str());
#ifdef CPLANE_HAVE_WINDOW
    } catch (const WindowModuleMissing& missing) {
      if (i + 1 == displays.size()) throw;
      std::fprintf(stderr, "%s\n", message_line(missing.what()).c_str());
#endif
    } catch (const std::exception&) {
      // Other failures pass without a message while a candidate remains: a window that cannot open
      // simply gives way to the next entry.
      if (i + 1 == displays.size()) throw;
    }
  }
  return nullptr;
}

#endif  // CPLANE_HAVE_WEB
