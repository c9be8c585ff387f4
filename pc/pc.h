// The emulated PC: video adapter, Hercules adapter, console and keyboard, shown
// by one presentation. The platform operations of display/platform.h act on the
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
#include "pc/presentation.h"
#include "pc/video_adapter.h"

struct PcSettings {
  std::filesystem::path screenshot_dir = ".";  // CPLANE_SCREENSHOT_DIR
};

// Thrown by exit_program and report_floating_point_error; caught at the entry.
struct ProgramExit {
  int status;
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

  enum class Shown { text, graphics, hercules };
  // What the monitor shows now: the text screen, the video adapter's graphics
  // mode, or the Hercules adapter's decoded frame.
  Shown shown() const;

  Presentation& presentation();
  const Presentation& presentation() const;
  const PcSettings& settings() const { return settings_; }
  // Writes the screen as it stands to screen-NNN.png (graphics) or .txt (text),
  // NNN counting from 001; a failure is reported on standard error in one line
  // and the program goes on.
  void print_screen();
  int screen_prints_written() const;

  // Reports a message to the user: "NAME: text" on standard error (held until
  // the presentation is restored while it holds standard error) and shown by
  // the presentation. `text` must already show outside text through
  // shown_in_message.
  void report(std::string_view text);
  // Writes the messages held back while the presentation held standard error.
  void write_held_messages();

  // The line to print on standard error once the program has ended and the
  // terminal is restored (input ended, floating-point error); "" if none.
  void set_exit_message(std::string message) { exit_message_ = std::move(message); }
  const std::string& exit_message() const { return exit_message_; }

 private:
  std::unique_ptr<Presentation> presentation_;
  PcSettings settings_;
  int screen_prints_ = 0;
  std::string exit_message_;
  std::vector<std::string> held_messages_;
};

// The PC the platform operations act on; install_pc(nullptr) removes it.
// installed_pc is inline: the pixel operations call it once per point.
namespace pc_detail {
extern Pc* installed;
}
void install_pc(Pc* pc);
inline Pc& installed_pc() { return *pc_detail::installed; }
bool pc_installed();
