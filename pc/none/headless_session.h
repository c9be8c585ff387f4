// An emulated PC for in-process tests: the headless presentation with its keys
// from a script and its text stream captured in a string.
//
//   HeadlessSession s("\0A" "12\n");              // bytes as on standard input
//   auto s = HeadlessSession::from_key_names("F7 F2 \"0\\n\" End");
//   int status = s.run(program_entry, {"1"});     // args after argv[0]
//   int status = s.run([] { render_view(); });    // or any part of the program
//   s.pc().video.get_pixel(0, 0); s.transcript(); s.last_error();
//
// The session's PC is installed (the platform operations act on it) from
// construction until destruction. run() catches ProgramExit and returns its
// status, 0 when the program returns; the screen is left as it stood, for
// inspection.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_script.h"
#include "pc/pc.h"

class HeadlessSession {
 public:
  explicit HeadlessSession(std::string script_bytes, PcSettings settings = {});
  // Throws KeyScriptError for a bad script.
  static HeadlessSession from_key_names(std::string_view cplane_keys_notation, PcSettings settings = {});
  HeadlessSession(HeadlessSession&&) noexcept;
  ~HeadlessSession();

  Pc& pc() { return *pc_; }
  // The console text as written, "\f" where the screen was cleared.
  const std::string& transcript() const { return *transcript_; }
  int run(void (*entry)(int, char**), std::vector<std::string> args = {});
  int run(const std::function<void()>& program);
  // The message of the ending ("" if none): the line for standard error.
  const std::string& last_error() const { return last_error_; }

  // Called with the key's index (from 0) just before the script hands over a
  // key at a wait, so that a test sees the screen as the program asked for it.
  void set_probe(std::function<void(size_t)> probe);
  size_t keys_typed() const;
  // The keys of a script given by name (typed-ahead ones included); 0 for bytes.
  size_t keys_in_script() const { return keys_in_script_; }

 private:
  struct ProbedKeys;
  HeadlessSession(std::unique_ptr<KeySource> keys, size_t keys_in_script, PcSettings settings);
  std::unique_ptr<std::string> transcript_;
  ProbedKeys* keys_ = nullptr;  // owned by the presentation
  size_t keys_in_script_ = 0;
  std::unique_ptr<Pc> pc_;
  std::string last_error_;
};
