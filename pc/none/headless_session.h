// An emulated PC for in-process tests: the headless presentation with its keys
// from a script and its text stream captured in a string.
//
//   HeadlessSession s("\0A" "12\n");              // bytes as on standard input
//   auto s = HeadlessSession::from_key_names("F7 F2 \"0\\n\" End");
//   int status = s.run(program_entry, {"1"});     // args after argv[0]
//   s.pc().video.get_pixel(0, 0); s.transcript(); s.last_error();
//
// The session's PC is installed (the platform operations act on it) from
// construction until destruction. run() catches ProgramExit and returns its
// status (0 if entry returns); the screen is left as it stood, for inspection.
#pragma once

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
  const std::string& transcript() const { return *transcript_; }
  int run(void (*entry)(int, char**), std::vector<std::string> args = {});
  // The line the program's ending left for standard error ("" if none).
  const std::string& last_error() const;

 private:
  HeadlessSession(std::unique_ptr<KeySource> keys, PcSettings settings);
  std::unique_ptr<std::string> transcript_;
  std::unique_ptr<Pc> pc_;
};
