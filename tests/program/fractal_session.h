// A headless PC for the fractal tests: program state at its start values,
// display_memory at the Hercules adapter's memory, keys from a CPLANE_KEYS script.
#pragma once

#include <functional>
#include <string_view>

#include "common/view_state.h"
#include "pc/none/headless_session.h"
#include "pc/pc.h"

class FractalSession {
 public:
  explicit FractalSession(std::string_view key_names = "") : session_(HeadlessSession::from_key_names(key_names)) {
    reset_program_state();
    view_state.display_memory = session_.pc().hercules.memory();
  }

  Pc& pc() { return session_.pc(); }
  const std::string& last_error() const { return session_.last_error(); }

  // Runs body on this PC; the exit status when the program ended, else -1.
  int run(const std::function<void()>& body) {
    try {
      body();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }

 private:
  HeadlessSession session_;
};
