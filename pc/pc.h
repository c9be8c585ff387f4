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
#include "pc/phosphor.h"
#include "pc/presentation.h"
#include "pc/screen_print.h"
#include "pc/video_adapter.h"

struct PcSettings {
  std::filesystem::path screenshot_dir = ".";  // CPLANE_SCREENSHOT_DIR
  Rgb phosphor = white_phosphor;               // CPLANE_HERCULES_COLOUR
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
  // Writes the screen as it stands to the next screen-NNN.png (graphics, with
  // the print_text hook's pairs in its text chunks) or .txt (text); see
  // pc/screen_print.h. Where it went is told to the user (see tell); a failure
  // is reported in one line, and the program goes on.
  void print_screen();
  int screen_prints_written() const { return screen_prints_; }
  // The last print written, "" before the first.
  const std::filesystem::path& last_screen_print() const { return last_screen_print_; }

  // What the program lends the PC (titles, clicks, print text); see PcHooks.
  void set_hooks(PcHooks hooks) { hooks_ = std::move(hooks); }
  const PcHooks& hooks() const { return hooks_; }
  // Asks the status hook and gives the presentation the line, with the last
  // print's name, when it changed.
  void update_status();

  // Reports a message to the user: "NAME: text" on standard error (held until
  // the presentation is restored while it holds standard error) and shown by
  // the presentation. `text` must already show outside text through
  // shown_in_message.
  void report(std::string_view text);
  // Tells the user something that is no error, "NAME: text": shown by the
  // presentation where it shows messages, else on standard error. `text` must
  // already show outside text through shown_in_message.
  void tell(std::string_view text);
  // Writes the messages held back while the presentation held standard error.
  void write_held_messages();

 private:
  // Gives the presentation the status and the monitor to show (see Keyboard).
  void show(bool urgent);

  std::unique_ptr<Presentation> presentation_;
  PcSettings settings_;
  Monitor monitor_{video, hercules, console, settings_.phosphor};
  ScreenPrinter printer_{settings_.screenshot_dir};
  int screen_prints_ = 0;
  std::filesystem::path last_screen_print_;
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
