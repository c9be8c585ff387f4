// How the program ends: thrown by exit_program, report_floating_point_error,
// the keyboard at the end of input and a window the user closed; caught where
// the program was started. The message is the line for standard error once the
// screen and the terminal are restored ("" for none).
#pragma once

#include <string>
#include <utility>

struct ProgramExit {
  explicit ProgramExit(int status, std::string message = {}) : status(status), message(std::move(message)) {}
  int status;
  std::string message;
};
