/*
 * Runs a program on an emulated PC: chooses a presentation, builds and installs the Pc around it,
 * calls the entry, and puts the screen back when the entry returns or throws ProgramExit. The
 * signal handler takes a shorter path through signalled_presentation, restoring the presentation
 * and ending the process at once.
 */
#include "pc/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "pc/key_script.h"
#include "pc/none/none_presentation.h"
#include "pc/pc.h"
#include "start/program_hooks.h"
#ifdef CPLANE_HAVE_TERMINAL
#include "pc/terminal/terminal_presentation.h"
#endif
#ifdef CPLANE_HAVE_WINDOW
#include "pc/window/window_presentation.h"
#endif

namespace {

constexpr int status_platform_failure = 2;

// The pointer itself is volatile, so the handler reads its current value. It is null until a Pc is
// installed and again after the normal restore, and the handler then just exits.
Presentation* volatile signalled_presentation = nullptr;

extern "C" void end_on_signal(int signal) {
  if (Presentation* presentation = signalled_presentation) presentation->restore();
  // _exit runs no destructors, exit handlers or stdio flushing, which a signal handler must not
  // start. The status follows the shell's convention: SIGINT, signal 2, gives 130.
  _exit(128 + signal);
}

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = end_on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool display_server_reachable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  return (x && *x) || (wayland && *wayland);
}

// The presentations to try when CPLANE_DISPLAY does not name one, best first.
std::vector<std::string> default_displays() {
  std::vector<std::string> displays;
#ifdef CPLANE_HAVE_WINDOW
  if (display_server_reachable()) displays.push_back("window");
#endif
#ifdef CPLANE_HAVE_TERMINAL
  // Both ends must be a terminal: with input or output redirected, the choice passes to none.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) displays.push_back("terminal");
#endif
  (void)display_server_reachable;
  displays.push_back("none");
  return displays;
}

std::unique_ptr<Presentation> make_named_presentation(const std::string& display, std::string& error) {
  if (display == "none") return make_none_presentation(std::getenv("CPLANE_KEYS"));
#ifdef CPLANE_HAVE_TERMINAL
  if (display == "terminal") return make_terminal_presentation();
#endif
#ifdef CPLANE_HAVE_WINDOW
  if (display == "window") return make_window_presentation();
#endif
  // A known name gets this far only when its presentation was not compiled in, so it gets a
  // different message from a misspelt one.
  if (display == "terminal" || display == "window") {
    error = "CPLANE_DISPLAY=" + display + ": this build has no " + display + " presentation";
  } else {
    error = "CPLANE_DISPLAY=" + display + ": expected window, terminal or none";
  }
  return nullptr;
}

// The presentation CPLANE_DISPLAY asks for; nullptr with a message if it cannot
// be had. Without CPLANE_DISPLAY, a window that cannot open (a display variable
// with no server behind it) gives way to the terminal, and that to none.
std::unique_ptr<Presentation> make_presentation(std::string& error) {
  const char* asked = std::getenv("CPLANE_DISPLAY");
  const bool chosen = asked && *asked;
  // A display the user named is the only candidate, so its failure is final and nothing else is
  // tried.
  const std::vector<std::string> displays = chosen ? std::vector<std::string>{asked} : default_displays();
  for (size_t i = 0; i < displays.size(); ++i) {
    try {
      if (auto presentation = make_named_presentation(displays[i], error)) return presentation;
    } catch (const std::exception& e) {
      // A failure moves on to the next candidate until the last, whose exception reaches
      // run_on_pc. With window, terminal and none, a window that throws at index 0 leads to the
      // terminal at index 1.
      if (i + 1 == displays.size()) throw;
    }
  }
  return nullptr;
}

PcSettings settings_from_environment() {
  PcSettings settings;
  if (const char* dir = std::getenv("CPLANE_SCREENSHOT_DIR"); dir && *dir) settings.screenshot_dir = dir;
  return settings;
}

}  // namespace

int run_on_pc(int argc, char** argv, void (*entry)(int, char**)) {
  install_signal_handlers();
  std::unique_ptr<Presentation> presentation;
  std::string error;
  try {
    presentation = make_presentation(error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!presentation) {
    std::fprintf(stderr, "cplane: %s\n", error.empty() ? "the display could not be started" : error.c_str());
    return status_platform_failure;
  }
  Pc pc(std::move(presentation), settings_from_environment());
  pc.set_hooks(program_hooks());
  install_pc(&pc);
  // Set only once the Pc owns a started presentation, which gives the handler something to
  // restore.
  signalled_presentation = &pc.presentation();
  int status = 0;
  try {
    entry(argc, argv);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  pc.video.set_mode(text_mode);
  pc.hercules.reset();
  pc.presentation().restore();
  // Cleared while pc still exists; otherwise a late signal would call restore on a destroyed
  // presentation.
  signalled_presentation = nullptr;
  std::fflush(stdout);
  // Comes after restore, because until then these lines could land in what the presentation shows.
  pc.write_held_messages();
  if (!pc.exit_message().empty()) std::fprintf(stderr, "%s\n", pc.exit_message().c_str());
  install_pc(nullptr);
  return status;
}
