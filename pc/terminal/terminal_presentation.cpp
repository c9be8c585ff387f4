#include "pc/terminal/terminal_presentation.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/monitor.h"
#include "pc/monitor_frame.h"
#include "pc/terminal/graphics_screen.h"
#include "pc/terminal/kitty_image.h"
#include "pc/terminal/signals.h"
#include "pc/terminal/terminal_io.h"
#include "pc/terminal/terminal_keys.h"
#include "pc/terminal/terminal_probe.h"
#include "pc/terminal/tty_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to answer the start-up queries.
constexpr int probe_timeout_ms = 1000;
// Least time between two non-urgent draws: half blocks send only what
// changed; an image is sent whole.
constexpr std::chrono::milliseconds half_block_interval{40};
constexpr std::chrono::milliseconds image_interval{200};

constexpr std::string_view clear_text_screen = "\033[H\033[2J";

GraphicsChoice choose_graphics(const ProbeAnswers& answers) {
  if (auto forced = forced_graphics(std::getenv("CPLANE_TERMINAL_GRAPHICS"))) return *forced;
  GraphicsChoice choice;
  choice.kind = graphics_from_answers(answers.kitty_first, answers.attributes);
  choice.depth = colour_depth_from_environment(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("TMUX"));
  return choice;
}

bool is_linux_console() {
  const char* term = std::getenv("TERM");
  return term && std::strcmp(term, "linux") == 0;
}

// The console's text as the terminal takes it in raw mode: a new line is
// CR LF; other control characters than CR, BS, tab and bell are not sent.
void append_text(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\r\n";
    } else if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\r' || c == '\b' || c == '\t' || c == '\a') {
      out += c;
    }
  }
}

class TerminalPresentation final : public Presentation {
 public:
  TerminalPresentation(int in_fd, int out_fd, const ProbeAnswers& answers)
      : out_fd_(out_fd),
        keys_(in_fd, answers.typed),
        screen_(choose_graphics(answers), answers.cell_width > 0 ? answers.cell_width : 8,
                answers.cell_height > 0 ? answers.cell_height : 16) {}
  ~TerminalPresentation() override { restore(); }

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override;
  void text_written(std::string_view text) override;
  void screen_cleared() override;
  void refresh(const Monitor& monitor, bool urgent) override;
  void restore() override { restore_tty(); }
  bool shows_messages() const override { return true; }

 private:
  void send() {
    write_fully(out_fd_, output_);
    output_.clear();
  }
  void follow_text_mode();
  void enter_graphics();
  void leave_graphics();
  void draw(const Monitor& monitor);
  bool redraw_requested();

  int out_fd_;
  TerminalKeys keys_;
  GraphicsScreen screen_;
  std::string output_;
  std::string held_text_;  // written while graphics was shown: sent on the way back to text
  MonitorFrame frame_;
  const Monitor* monitor_ = nullptr;  // the monitor this presentation shows, once refresh was called
  bool graphics_shown_ = false;
  bool redraw_ = false;
  Clock::time_point last_draw_{};
  uint64_t drawn_changes_ = 0;
  int drawn_mode_ = text_mode;
};

bool TerminalPresentation::redraw_requested() {
  if (take_redraw_request()) redraw_ = true;
  return redraw_;
}

bool TerminalPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  for (;;) {
    if (monitor_ && (wait || redraw_requested())) refresh(*monitor_, true);
    switch (keys_.read(keys, wait)) {
      case TerminalKeys::Result::keys:
      case TerminalKeys::Result::nothing:
        return true;
      case TerminalKeys::Result::ended:
        return false;
      case TerminalKeys::Result::interrupted:
        break;  // a resize or resume: draw again, then go on waiting
    }
  }
}

// Text is written only while the text screen is shown; the PC may have left
// graphics since the last refresh.
void TerminalPresentation::follow_text_mode() {
  if (graphics_shown_ && monitor_ && monitor_->shown() == Shown::text) leave_graphics();
}

void TerminalPresentation::text_written(std::string_view text) {
  follow_text_mode();
  if (graphics_shown_) {
    append_text(held_text_, text);
    return;
  }
  append_text(output_, text);
  send();
}

void TerminalPresentation::screen_cleared() {
  follow_text_mode();
  if (graphics_shown_) {
    held_text_ = clear_text_screen;
    return;
  }
  output_ += clear_text_screen;
  send();
}

void TerminalPresentation::enter_graphics() {
  graphics_shown_ = true;
  redraw_ = true;
}

void TerminalPresentation::leave_graphics() {
  output_ += "\033[0m";
  if (screen_.kind() == GraphicsKind::kitty) encode_kitty_delete(output_);
  output_ += "\033[?1049l\033[?25h";
  output_ += held_text_;
  held_text_.clear();
  send();
  note_alternate_screen(false);
  graphics_shown_ = false;
}

void TerminalPresentation::draw(const Monitor& monitor) {
  if (redraw_) {
    // Also after a suspension, which handed the main screen back to the shell.
    note_alternate_screen(true);
    output_ += "\033[?1049h\033[?25l\033[2J";
    screen_.set_size(terminal_size(out_fd_));
  }
  const VideoAdapter& video = monitor.video();
  const bool adapter_changed = video.changes() != drawn_changes_ || video.mode() != drawn_mode_;
  if (redraw_ || adapter_changed || monitor.shown() == Shown::hercules) {
    capture_frame(monitor, monitor.phosphor(), frame_);
    screen_.draw(frame_.picture, output_);
  }
  send();
  drawn_changes_ = video.changes();
  drawn_mode_ = video.mode();
  last_draw_ = Clock::now();
  redraw_ = false;
}

void TerminalPresentation::refresh(const Monitor& monitor, bool urgent) {
  monitor_ = &monitor;
  redraw_requested();
  if (monitor.shown() == Shown::text) {
    if (graphics_shown_) leave_graphics();
    redraw_ = false;
    return;
  }
  if (!graphics_shown_) enter_graphics();
  const auto interval = screen_.kind() == GraphicsKind::half_blocks ? half_block_interval : image_interval;
  if (!urgent && !redraw_ && Clock::now() - last_draw_ < interval) return;
  draw(monitor);
}

}  // namespace

std::unique_ptr<Presentation> make_terminal_presentation_on(int in_fd, int out_fd) {
  if (!isatty(in_fd) || !isatty(out_fd))
    throw std::runtime_error("the terminal presentation needs a terminal on standard input and output");
  if (!enter_raw_mode(in_fd)) throw std::runtime_error("cannot put the terminal into raw mode");
  const auto forced = forced_graphics(std::getenv("CPLANE_TERMINAL_GRAPHICS"));
  ProbeAnswers answers;
  if (!forced) answers = probe_terminal(in_fd, out_fd, !is_linux_console(), probe_timeout_ms);
  return std::make_unique<TerminalPresentation>(in_fd, out_fd, answers);
}

std::unique_ptr<Presentation> make_terminal_presentation() {
  return make_terminal_presentation_on(STDIN_FILENO, STDOUT_FILENO);
}
