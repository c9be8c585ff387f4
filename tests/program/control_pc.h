// An emulated PC for the control tests: its keyboard types one key of a key
// script at each wait and can first call a probe, so that a test sees the screen
// exactly as it stood when the program asked for each key. Program state is put
// back to its start values when the PC is made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/view_state.h"
#include "pc/key_script.h"
#include "pc/none/none_presentation.h"
#include "pc/pc.h"

// Runs `program`; returns the status it ended with (0 when it returns).
inline int exit_status_of(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

class ControlPc {
 public:
  // `key_names` in the CPLANE_KEYS notation (F7 Up "0.5\n" ...).
  explicit ControlPc(std::string_view key_names) {
    reset_program_state();
    auto keys = std::make_unique<ProbedKeys>(parse_key_names(key_names));
    keys_ = keys.get();
    auto presentation = std::make_unique<NonePresentation>(
        std::move(keys), [this](std::string_view text) { transcript_.append(text); });
    pc_ = std::make_unique<Pc>(std::move(presentation), PcSettings{});
    install_pc(pc_.get());
    view_state.display_memory = pc_->hercules.memory();
  }
  ~ControlPc() { install_pc(nullptr); }
  ControlPc(const ControlPc&) = delete;
  ControlPc& operator=(const ControlPc&) = delete;

  Pc& pc() { return *pc_; }
  // The console text as written, "\f" where the screen was cleared.
  const std::string& transcript() const { return transcript_; }
  // Called with the key's index (from 0) just before each key is typed.
  void set_probe(std::function<void(size_t)> probe) { keys_->probe = std::move(probe); }
  size_t keys_typed() const { return keys_->next; }
  size_t keys_in_script() const { return keys_->keys.size(); }

  // Runs `program` on this PC; returns the exit status (0 when it returns).
  int run(const std::function<void()>& program) { return exit_status_of(program); }

 private:
  struct ProbedKeys : KeySource {
    explicit ProbedKeys(const std::vector<ScriptItem>& items) {
      for (const ScriptItem& item : items) keys.insert(keys.end(), item.keys.begin(), item.keys.end());
    }
    bool fetch(std::deque<KeyWord>& out, bool wait) override {
      if (!wait) return true;
      if (next == keys.size()) return false;
      if (probe) probe(next);
      out.push_back(keys[next++]);
      return true;
    }
    std::vector<KeyWord> keys;
    size_t next = 0;
    std::function<void(size_t)> probe;
  };

  std::string transcript_;
  ProbedKeys* keys_ = nullptr;
  std::unique_ptr<Pc> pc_;
};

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
