#include "start/run_on_pc.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/phosphor.h"
#include "pc/program_exit.h"
#include "pc/user_message.h"
#include "start/engine_settings.h"
#include "start/presentation_choice.h"
#include "start/program_hooks.h"

namespace {

constexpr int status_platform_failure = 2;  // also: the program's text could not be written

// `warnings`: the settings' values that were not understood, for Pc::report.
PcSettings pc_settings_from_environment(std::vector<std::string>& warnings) {
  PcSettings settings;
  if (const char* dir = std::getenv("CPLANE_SCREENSHOT_DIR"); dir && *dir) settings.screenshot_dir = dir;
  std::string warning;
  settings.phosphor = phosphor_of_setting(std::getenv("CPLANE_HERCULES_COLOUR"), warning);
  if (!warning.empty()) warnings.push_back(warning);
  take_engine_settings(warnings);
  return settings;
}

}  // namespace

int run_on_pc(int argc, char** argv, void (*entry)(int, char**)) {
  std::vector<std::string> warnings;
  PcSettings settings = pc_settings_from_environment(warnings);
  const PresentationSettings shown = presentation_settings_from_environment();
  std::unique_ptr<Presentation> presentation;
  std::string error;
  try {
    presentation = make_presentation(shown, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!presentation) {
    std::fprintf(stderr, "%s\n", message_line(error.empty() ? "the display could not be started" : error).c_str());
    return status_platform_failure;
  }
  Pc pc(std::move(presentation), std::move(settings));
  install_pc(&pc);
  pc.set_hooks(program_hooks());
  for (const std::string& warning : warnings) pc.report(warning);
  int status = 0;
  std::string ending;
  try {
    entry(argc, argv);
  } catch (const ProgramExit& exit) {
    status = exit.status;
    ending = exit.message;
  }
  pc.video.set_mode(text_mode);
  pc.hercules.reset();
  pc.presentation().restore();
  std::fflush(stdout);
  pc.write_held_messages();
  if (const std::string lost = pc.presentation().lost_output(); !lost.empty()) {
    pc.report("cannot write the program's text to standard output: " + lost);
    if (status == 0) status = status_platform_failure;
  }
  if (!ending.empty()) std::fprintf(stderr, "%s\n", ending.c_str());
  install_pc(nullptr);
#ifdef __EMSCRIPTEN__
  // In the browser, main's return value is lost once the program has given the
  // page its turn (Asyncify): the page hears the status through exit, called
  // from a turn of the page's timer, where the runtime takes exit's unwinding
  // as the end it is (not from a promise's, where it would be an error).
  emscripten_sleep(0);
  std::exit(status);
#endif
  return status;
}
