// The emulated PC: video adapter, Hercules adapter, console and keyboard, shown
// by one presentation. The platform operations of pc/platform.h act on the
// installed PC.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/formatted_input.h"
#include "pc/hercules_adapter.h"
#include "pc/keyboard.h"
#include "pc/monitor.h"
#include "pc/pc_hooks.h"
#include "pc/presentation.h"
#include "pc/video_adapter.h"

struct PcSettings {
  std::filesystem::path screenshot_dir = ".";  // CPLANE_SCREENSHOT_DIR
};

// How the program ends: thrown by exit_program, report_floating_point_error and
// the keyboard at the end of input; caught where the program was started. The
// message is the line for standard error once the screen and the terminal are
// restored ("" for none).
struct ProgramExit {
  explicit ProgramExit(int status, std::string message = {}) : status(status), message(std::move(message)) {}
  int status;
  std::string message;
};

class Pc {
 public:
  Pc(std::unique_ptr<Presentation> presentation, PcSettings settings);
  ~Pc();

  VideoAdapter video;
  HerculesAdapter hercules;
  Console console;
  Keyboard keyboard;
  FormattedInput formatted_input;  // the typed lines formatted input has not read yet

  using Shown = ::Shown;
  // What the monitor shows now: the text screen, the video adapter's graphics
  // mode, or the Hercules adapter's decoded frame.
  Shown shown() const { return monitor_.shown(); }
  const Monitor& monitor() const { return monitor_; }

  Presentation& presentation();
  const Presentation& presentation() const;
  const PcSettings& settings() const { return settings_; }
  // Writes the screen as it stands to screen-NNN.png (graphics) or .txt (text),
  // NNN counting from 001; a failure is reported on standard error in one line
  // and the program goes on.
  void print_screen();
  int screen_prints_written() const;

  // What the program lends the PC (titles, clicks, print text); see PcHooks.
  void set_hooks(PcHooks hooks) { hooks_ = std::move(hooks); }
  const PcHooks& hooks() const { return hooks_; }
  // Asks the status hook and gives the presentation the line when it changed.
  void update_status();

  // Reports a message to the user: "NAME: text" on standard error (held until
  // the presentation is restored while it holds standard error) and shown by
  // the presentation. `text` must already show outside text through
  // shown_in_message.
  void report(std::string_view text);
  // Writes the messages held back while the presentation held standard error.
  void write_held_messages();

 private:
  std::unique_ptr<Presentation> presentation_;
  Monitor monitor_{video, hercules, console};
  PcSettings settings_;
  int screen_prints_ = 0;
  std::vector<std::string> held_messages_;
  PcHooks hooks_;
  std::string status_shown_;
};

// The PC the platform operations act on; install_pc(nullptr) removes it.
// installed_pc is inline: the pixel operations call it once per point.
namespace pc_detail {
extern Pc* installed;
}
void install_pc(Pc* pc);
inline Pc& installed_pc() { return *pc_detail::installed; }
bool pc_installed();
