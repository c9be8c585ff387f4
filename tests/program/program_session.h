// Headless sessions for the program's tests: program state at its start values,
// display_memory at the session's Hercules memory, keys from a CPLANE_KEYS script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/view_state.h"
#include "control/program_state.h"
#include "pc/none/headless_session.h"

inline HeadlessSession program_session(std::string_view key_names = "") {
  reset_program_state();
  HeadlessSession session = HeadlessSession::from_key_names(key_names);
  view_state.display_memory = session.pc().hercules.memory();
  return session;
}

// The screens of a transcript: the text written after each clear, in order
// (element 0 is whatever came before the first clear).
inline std::vector<std::string> transcript_screens(const std::string& transcript) {
  std::vector<std::string> screens(1);
  for (char c : transcript) {
    if (c == '\f')
      screens.emplace_back();
    else
      screens.back().push_back(c);
  }
  return screens;
}
