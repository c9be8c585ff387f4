// An emulated PC for in-process tests: the headless presentation with its keys
// (and clicks on the picture) from a script, its text stream captured in a
// string, and every status line it was given kept.
//
//   HeadlessSession s("\0A" "12\n");              // bytes as on standard input
//   auto s = HeadlessSession::from_key_names("F7 F2 \"0\\n\" click:5,7 End");
//   s.pc().set_hooks(hooks);                      // what the program lends the PC
//   int status = s.run(program_entry, {"1"});     // args after argv[0]
//   int status = s.run([] { render_view(); });    // or any part of the program
//   s.pc().video.get_pixel(0, 0); s.transcript(); s.statuses(); s.last_error();
//
// The session's PC is installed (the platform operations act on it) from
// construction until destruction. run() catches ProgramExit and returns its
// status, 0 when the program returns; the screen is left as it stood, for
// inspection. Screen prints go to settings.screenshot_dir, or, when that is
// empty (the default here), to a directory of the session's own in the system's
// temporary directory, removed with the session.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_script.h"
#include "pc/pc.h"

class HeadlessSession {
 public:
  explicit HeadlessSession(std::string script_bytes, PcSettings settings = own_print_dir());
  // The CPLANE_KEYS notation with click items (see pc/key_script.h); throws
  // KeyScriptError for a bad script.
  static HeadlessSession from_key_names(std::string_view notation, PcSettings settings = own_print_dir());
  HeadlessSession(HeadlessSession&&) noexcept;
  ~HeadlessSession();

  static PcSettings own_print_dir() { return PcSettings{.screenshot_dir = {}}; }

  Pc& pc() { return *pc_; }
  const std::filesystem::path& print_dir() const { return pc_->settings().screenshot_dir; }
  // The console text as written, "\f" where the screen was cleared.
  const std::string& transcript() const { return *transcript_; }
  // Every status line the PC gave the presentation, in order (each differs from
  // the one before); none unless a status hook is set.
  const std::vector<std::string>& statuses() const;
  int run(void (*entry)(int, char**), std::vector<std::string> args = {});
  int run(const std::function<void()>& program);
  // The message of the ending ("" if none): the line for standard error.
  const std::string& last_error() const { return last_error_; }

  // The script's events are its keys and its clicks. The probe is called with
  // the number of events handed over before, just before the script hands over
  // more at a wait (a key, a click, or a key with a click), so that a test sees
  // the screen as the program asked for them; events typed ahead are counted
  // but not probed.
  void set_probe(std::function<void(size_t)> probe);
  size_t events_handed() const;
  // The events of a script given by name (typed-ahead ones included); 0 for bytes.
  size_t events_in_script() const { return events_in_script_; }

 private:
  struct ProbedKeys;
  struct Recording;
  struct OwnDirectory;
  HeadlessSession(std::unique_ptr<KeySource> keys, size_t events_in_script, PcSettings settings);
  std::unique_ptr<OwnDirectory> own_directory_;  // first: removed after the PC is gone
  std::unique_ptr<std::string> transcript_;
  ProbedKeys* keys_ = nullptr;          // owned by the presentation
  Recording* presentation_ = nullptr;   // owned by the PC
  size_t events_in_script_ = 0;
  std::unique_ptr<Pc> pc_;
  std::string last_error_;
};
