#include "pc/terminal/terminal_presentation.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "pc/monitor.h"
#include "pc/monitor_frame.h"
#include "pc/terminal/graphics_screen.h"
#include "pc/terminal/mouse_reports.h"
#include "pc/terminal/kitty_image.h"
#include "pc/terminal/message_rows.h"
#include "pc/terminal/signals.h"
#include "pc/terminal/terminal_io.h"
#include "pc/terminal/terminal_keys.h"
#include "pc/terminal/terminal_probe.h"
#include "pc/terminal/tty_state.h"
#include "pc/user_message.h"
#include "pc/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal may take to answer the start-up queries.
constexpr int probe_timeout_ms = 1000;
// Least time between two non-urgent draws: half blocks send only what
// changed; an image is sent whole.
constexpr std::chrono::milliseconds half_block_interval{40};
constexpr std::chrono::milliseconds image_interval{200};
// A second press on the same cell within this time is a double click.
constexpr std::chrono::milliseconds double_click_time{400};
// A message in the dialogue stays on its rows through the screens that follow
// for this long; one that covers the text or the picture is taken away then.
constexpr std::chrono::seconds message_time{15};
// Least time between two titles: the state changes with every row drawn. A
// state held back is sent at the next refresh after it, or at once when urgent.
constexpr std::chrono::milliseconds title_interval{100};

constexpr std::string_view clear_text_screen = "\033[H\033[2J";
constexpr std::string_view save_title = "\033[22;0t";  // xterm's title stack

// The setting's text, or null when it is unset.
const char* text_of(const std::optional<std::string>& setting) { return setting ? setting->c_str() : nullptr; }

GraphicsChoice choose_graphics(const std::optional<GraphicsChoice>& forced, const ProbeAnswers& answers,
                               const TerminalSettings& settings) {
  if (forced) return *forced;
  GraphicsChoice choice;
  choice.kind = graphics_from_answers(answers.kitty_first, answers.attributes);
  choice.depth = colour_depth_from_settings(text_of(settings.colorterm), text_of(settings.term),
                                               text_of(settings.tmux), answers.version);
  return choice;
}

bool is_linux_console(const TerminalSettings& settings) { return settings.term == "linux"; }

// Whether the program runs inside tmux or GNU screen, either of which takes an
// ESC _ string for the pane's title or the status line instead of passing it on.
bool in_multiplexer(const TerminalSettings& settings) {
  const std::string term = settings.term.value_or("");
  return (settings.tmux && !settings.tmux->empty()) || term.starts_with("tmux") || term.starts_with("screen");
}

// Whether the terminal has a title to set: not the Linux console, which would
// take OSC for a palette change, nor a dumb terminal.
bool has_title(const TerminalSettings& settings) {
  return settings.term && !settings.term->empty() && *settings.term != "linux" && *settings.term != "dumb";
}

// The bytes a character of UTF-8 takes, from its first; 0 for a byte that
// cannot start one.
size_t utf8_length(unsigned char lead) {
  return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// The bytes of `character`, each as U+FFFD, unless they are one printable
// character of UTF-8: never a C1 control (U+0080 to U+009F) or a raw byte
// from 0x80, which a terminal could take for one.
void append_character(std::string& out, std::string_view character) {
  size_t at = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
  const std::optional<char32_t> decoded = decode_utf8(bytes, character.size(), at);
  if (decoded && at == character.size() && *decoded >= 0xA0) {
    out += character;
  } else {
    for (size_t i = 0; i < character.size(); ++i) out += "\xEF\xBF\xBD";
  }
}

// The console's text as the terminal takes it in raw mode: a new line is
// CR LF; other control characters than CR, BS, tab and bell are not sent.
// Bytes from 0x80 (what a user typed in a UTF-8 terminal) pass where they make
// a printable character, and show as U+FFFD, one a byte, where not; the bytes
// of a character cut short are held in `partial` for the text that follows.
void append_text(std::string& out, std::string_view text, std::string& partial) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!partial.empty()) {
      if ((byte & 0xC0) == 0x80) {
        partial += c;
        if (partial.size() == utf8_length(static_cast<unsigned char>(partial[0]))) {
          append_character(out, partial);
          partial.clear();
        }
        continue;
      }
      append_character(out, partial);
      partial.clear();
    }
    if (byte >= 0x80) {
      if (utf8_length(byte) > 0) {
        partial += c;
      } else {
        append_character(out, std::string_view(&c, 1));
      }
    } else if (c == '\n') {
      out += "\r\n";
    } else if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\r' || c == '\b' || c == '\t' || c == '\a') {
      out += c;
    }
  }
}

// `line` without control characters and, when `columns` is not 0, cut to
// fewer than `columns` characters (UTF-8), so that it neither moves the
// cursor nor wraps.
std::string one_line(std::string_view line, int columns) {
  std::string shown;
  int characters = 0;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    const bool starts_character = (byte & 0xC0) != 0x80;
    if (starts_character && columns > 0 && ++characters >= columns) break;
    shown += c;
  }
  return shown;
}

// Whether the text sent leaves the cursor at the start of a line; `before`
// when it holds nothing that moves the cursor.
bool line_start_after(std::string_view sent, bool before) {
  for (auto c = sent.rbegin(); c != sent.rend(); ++c) {
    if (*c == '\n' || *c == '\r') return true;
    if (static_cast<unsigned char>(*c) >= 0x20 || *c == '\t' || *c == '\b') return false;
  }
  return before;
}

// Appends what replaces the terminal's bottom rows with `rows`.
void append_bottom_rows(std::string& out, const TerminalSize& size, const std::vector<std::string>& rows) {
  const int first = size.rows - static_cast<int>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    append_cursor_position(out, 0, first + static_cast<int>(i));
    out += "\033[0m\033[2K";
    out += rows[i];
  }
}

// The rows a message takes at this size: all but one of the terminal's at most.
std::vector<std::string> rows_of_message(std::string_view line, const TerminalSize& size) {
  return message_rows(line, size.columns, size.rows - 1);
}

class TerminalPresentation final : public Presentation {
 public:
  TerminalPresentation(int in_fd, int out_fd, GraphicsChoice choice, const ProbeAnswers& answers, bool titles)
      : in_fd_(in_fd),
        out_fd_(out_fd),
        keys_(in_fd, answers.typed, answers.replies, redraw_request_fd()),
        screen_(choice, answers.cell_width > 0 ? answers.cell_width : 8,
                answers.cell_height > 0 ? answers.cell_height : 16, {answers.sixel_width, answers.sixel_height}),
        titles_(titles) {}
  ~TerminalPresentation() override { restore(); }

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override;
  void fetch_clicks(std::vector<PointerClick>& clicks) override;
  void show_status(std::string_view status) override;
  void text_written(std::string_view text) override;
  void screen_cleared() override;
  void refresh(const Monitor& monitor, bool urgent) override;
  void show_message(std::string_view line) override;
  bool shows_messages() const override { return true; }
  bool holds_standard_error() const override { return owns_terminal_ && isatty(STDERR_FILENO); }
  void restore() override;

 private:
  void send() {
    write_fully(out_fd_, output_);
    output_.clear();
  }
  // Notes where the main screen's cursor stands after text sent to it.
  void sent_to_main_screen(std::string_view text) {
    line_start_ = line_start_after(text, line_start_);
    note_line_start(line_start_);
  }
  void follow_text_mode();
  void enter_graphics();
  void leave_graphics();
  void draw(const Monitor& monitor);
  void redraw_text(const Console& console);
  bool redraw_requested();
  void set_title(std::string_view title);
  void append_text_message(const TerminalSize& size);
  bool text_message_lasts() const { return !text_message_.empty() && Clock::now() < text_message_until_; }
  int text_message_height(const TerminalSize& size) const;
  bool text_message_covers(const TerminalSize& size) const {
    const int height = text_message_height(size);
    return height > 0 && height > size.rows - Console::rows;
  }
  void show_graphics_message();
  int free_rows_below_picture() const;
  void take_covering_messages_away();
  std::optional<Clock::time_point> covering_message_end() const;
  bool wait_for_input_until(Clock::time_point end) const;
  void take_mouse_reports();

  int in_fd_;
  int out_fd_;
  TerminalKeys keys_;
  GraphicsScreen screen_;
  std::string output_;
  std::string held_text_;  // written while graphics was shown: sent on the way back to text
  std::string partial_character_;  // the first bytes of a character whose others are still to come
  MonitorFrame frame_;
  const Monitor* monitor_ = nullptr;  // the monitor this presentation shows, once refresh was called
  bool graphics_shown_ = false;
  bool redraw_ = false;
  bool text_stale_ = false;  // the main screen was handed back (or resized) while graphics was shown
  Clock::time_point last_draw_{};
  uint64_t drawn_changes_ = 0;
  int drawn_mode_ = text_mode;
  bool owns_terminal_ = true;
  bool titles_;
  std::string title_;
  bool title_pending_ = false;  // title_ is not shown yet
  Clock::time_point last_title_{};
  // On the alternate screen's bottom rows while the picture is shown; for a
  // while only, when it needs more rows than the picture leaves free.
  std::string graphics_message_;
  bool graphics_message_covers_ = false;
  Clock::time_point graphics_message_until_{};
  // On the main screen's bottom rows for a while: below the PC's 25 where the
  // terminal has room, else with the text screen drawn above it.
  std::string text_message_;
  bool text_message_covered_ = false;  // the text screen was drawn above it
  Clock::time_point text_message_until_{};
  bool line_start_ = true;  // the main screen's cursor stands at the start of a line
  std::vector<PointerClick> clicks_;
  std::optional<MouseReport> last_press_;
  Clock::time_point last_press_time_{};
};

bool TerminalPresentation::redraw_requested() {
  if (take_redraw_request()) {
    redraw_ = true;
    if (graphics_shown_) text_stale_ = true;
  }
  return redraw_;
}

bool TerminalPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  for (;;) {
    if (monitor_ && (wait || redraw_requested())) refresh(*monitor_, true);
    if (const auto end = covering_message_end(); wait && end && !wait_for_input_until(*end)) continue;
    const TerminalKeys::Result result = keys_.read(keys, wait);
    take_mouse_reports();
    switch (result) {
      case TerminalKeys::Result::keys:
      case TerminalKeys::Result::nothing:
        return true;
      case TerminalKeys::Result::ended:
        return false;
      case TerminalKeys::Result::interrupted:
        redraw_requested();  // a resize or resume: draw again, then go on waiting
        break;
    }
  }
}

// A press of the first button on the picture is a click at the frame's pixel
// under it; a second press on the same cell soon after takes the point. A
// wheel step there is a zoom, and no first click of a double click.
void TerminalPresentation::take_mouse_reports() {
  for (const MouseReport& report : keys_.take_mouse_reports()) {
    const WheelStep wheel = report.wheel_step();
    if (!graphics_shown_ || !(report.first_button_press() || wheel != WheelStep::none) || !screen_.placement())
      continue;
    const auto position = frame_position_of_cell(*screen_.placement(), report.column, report.row);
    if (!position) continue;
    if (wheel != WheelStep::none) {
      clicks_.push_back({position->x, position->y, false, wheel});
      last_press_.reset();
      continue;
    }
    const auto now = Clock::now();
    const bool take = last_press_ && last_press_->column == report.column && last_press_->row == report.row &&
                      now - last_press_time_ <= double_click_time;
    clicks_.push_back({position->x, position->y, take});
    if (take) {
      last_press_.reset();
    } else {
      last_press_ = report;
      last_press_time_ = now;
    }
  }
}

void TerminalPresentation::fetch_clicks(std::vector<PointerClick>& clicks) {
  clicks.insert(clicks.end(), clicks_.begin(), clicks_.end());
  clicks_.clear();
}

void TerminalPresentation::set_title(std::string_view title) {
  if (!titles_ || !owns_terminal_) return;
  if (!title_saved_noted()) {
    output_ += save_title;
    note_title_saved(true);
  }
  output_ += "\033]2;";
  output_ += one_line(title, 0);
  output_ += "\033\\";
  send();
  last_title_ = Clock::now();
}

void TerminalPresentation::show_status(std::string_view status) {
  title_ = status;
  title_pending_ = Clock::now() - last_title_ < title_interval;
  if (!title_pending_) set_title(title_);
}

int TerminalPresentation::text_message_height(const TerminalSize& size) const {
  if (!text_message_lasts()) return 0;
  return static_cast<int>(rows_of_message(text_message_, size).size());
}

// The message's rows in the dialogue: the terminal's last; the cursor stays
// where it was.
void TerminalPresentation::append_text_message(const TerminalSize& size) {
  if (!text_message_lasts()) return;
  note_erase_below_at_end(true);  // the shell's lines after the end are not written over it
  output_ += "\0337";
  append_bottom_rows(output_, size, rows_of_message(text_message_, size));
  output_ += "\0338";
}

// The rows the terminal has below the picture, the bottom one among them.
int TerminalPresentation::free_rows_below_picture() const {
  const TerminalSize& size = screen_.size();
  const auto& placement = screen_.placement();
  if (!placement) return 1;
  const int picture_rows = (placement->height + placement->cell_height - 1) / placement->cell_height;
  return std::max(size.rows - placement->row - picture_rows, 1);
}

void TerminalPresentation::show_graphics_message() {
  const TerminalSize& size = screen_.size();
  if (size.rows < 2 || graphics_message_.empty()) return;  // no row beside the picture
  append_bottom_rows(output_, size, rows_of_message(graphics_message_, size));
}

void TerminalPresentation::show_message(std::string_view line) {
  if (!owns_terminal_) return;
  if (graphics_shown_) {
    graphics_message_ = line;
    const TerminalSize& size = screen_.size();
    graphics_message_covers_ =
        static_cast<int>(rows_of_message(graphics_message_, size).size()) > free_rows_below_picture();
    graphics_message_until_ = Clock::now() + message_time;
    show_graphics_message();
    send();
    return;
  }
  text_message_ = line;
  text_message_until_ = Clock::now() + message_time;
  const TerminalSize size = terminal_size(out_fd_);
  if (size.rows < 2) {
    if (titles_) set_title(line);  // no row for it: the title, until the next status
    return;
  }
  if (text_message_covers(size) && monitor_) {
    redraw_text(monitor_->console());
  } else {
    append_text_message(size);
    if (text_message_covers(size)) redraw_ = true;  // the text is laid out above it at the first refresh
  }
  send();
}

// A message that covers the text or the picture is taken away once its time
// is up, and what it covered is drawn again.
void TerminalPresentation::take_covering_messages_away() {
  const auto now = Clock::now();
  if (graphics_message_covers_ && now >= graphics_message_until_) {
    graphics_message_.clear();
    graphics_message_covers_ = false;
    if (graphics_shown_) redraw_ = true;
  }
  if (text_message_covered_ && !text_message_lasts()) {
    text_message_.clear();
    text_message_covered_ = false;
    if (!graphics_shown_) redraw_ = true;
  }
}

std::optional<Clock::time_point> TerminalPresentation::covering_message_end() const {
  std::optional<Clock::time_point> end;
  if (graphics_message_covers_) end = graphics_message_until_;
  if (text_message_covered_ && (!end || text_message_until_ < *end)) end = text_message_until_;
  return end;
}

// Waits until a key can be read or `end` has come, but never longer than a
// lone Esc waits for what follows it; false when the wait ended without input.
bool TerminalPresentation::wait_for_input_until(Clock::time_point end) const {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
  const auto wait = std::clamp(left, std::chrono::milliseconds(0), TerminalKeys::lone_esc_wait);
  struct pollfd input = {in_fd_, POLLIN, 0};
  return poll(&input, 1, static_cast<int>(wait.count())) > 0;
}

// Text is written only while the text screen is shown; the PC may have left
// graphics since the last refresh.
void TerminalPresentation::follow_text_mode() {
  if (graphics_shown_ && monitor_ && monitor_->shown() == Shown::text) leave_graphics();
}

void TerminalPresentation::text_written(std::string_view text) {
  follow_text_mode();
  if (graphics_shown_) {
    append_text(held_text_, text, partial_character_);
    return;
  }
  const bool was_covered = text_message_covered_;
  take_covering_messages_away();
  const bool uncovered = was_covered && !text_message_covered_;
  if (monitor_ && (uncovered || text_message_covers(terminal_size(out_fd_)))) {
    // Written as it comes, the text would scroll into the message's rows.
    redraw_text(monitor_->console());
  } else {
    append_text(output_, text, partial_character_);
    sent_to_main_screen(text);
  }
  send();
}

void TerminalPresentation::screen_cleared() {
  follow_text_mode();
  if (graphics_shown_) {
    held_text_ = clear_text_screen;
    partial_character_.clear();
    return;
  }
  output_ += clear_text_screen;
  partial_character_.clear();
  sent_to_main_screen("\n");
  note_erase_below_at_end(false);
  append_text_message(terminal_size(out_fd_));
  send();
}

// The text screen as the PC holds it: its rows (the last ones the terminal has
// room for, down to the cursor's, above a message that would cover them) and
// the cursor.
void TerminalPresentation::redraw_text(const Console& console) {
  const TerminalSize size = terminal_size(out_fd_);
  const bool covered = text_message_covers(size);
  if (covered) text_message_covered_ = true;
  const int text_rows = covered ? size.rows - text_message_height(size) : size.rows;
  const int first = std::max(0, console.cursor_row() + 1 - text_rows);
  const int last = std::min(Console::rows, first + text_rows);
  output_ += "\033[0m";
  // Above a message the rows are cleared one by one: it is drawn again with
  // each change of the text, and a whole clear would flicker.
  if (!covered) output_ += clear_text_screen;
  note_erase_below_at_end(false);
  for (int row = first; row < first + text_rows; ++row) {
    std::string_view text = row < last ? console.row_text(row) : std::string_view();
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() && !covered) continue;
    append_cursor_position(output_, 0, row - first);
    if (covered) output_ += "\033[2K";
    std::string partial;
    append_text(output_, text, partial);
    if (!partial.empty()) append_character(output_, partial);
  }
  partial_character_.clear();
  append_cursor_position(output_, console.cursor_col(), console.cursor_row() - first);
  line_start_ = console.cursor_col() == 0;
  note_line_start(line_start_);
  append_text_message(size);
}

void TerminalPresentation::enter_graphics() {
  graphics_shown_ = true;
  redraw_ = true;
  graphics_message_.clear();
  graphics_message_covers_ = false;
}

void TerminalPresentation::leave_graphics() {
  output_ += "\033[0m";
  if (mouse_reports_noted()) output_ += mouse_reports_off;
  if (screen_.kind() == GraphicsKind::kitty) encode_kitty_delete(output_);
  output_ += "\033[?1049l\033[?25h";
  if (text_stale_ && monitor_) {
    redraw_text(monitor_->console());  // it holds the text written meanwhile
  } else {
    output_ += held_text_;
    if (held_text_.starts_with(clear_text_screen)) sent_to_main_screen("\n");
    sent_to_main_screen(held_text_);
  }
  held_text_.clear();
  text_stale_ = false;
  send();
  note_alternate_screen(false);
  note_mouse_reports(false);
  graphics_shown_ = false;
}

void TerminalPresentation::draw(const Monitor& monitor) {
  if (redraw_) {
    // Also after a suspension, which handed the main screen back to the shell.
    note_alternate_screen(true);
    output_ += "\033[?1049h\033[?25l\033[2J";
    output_ += mouse_reports_on;
    note_mouse_reports(true);
    screen_.set_size(terminal_size(out_fd_));
  }
  const VideoAdapter& video = monitor.video();
  const bool adapter_changed = video.changes() != drawn_changes_ || video.mode() != drawn_mode_;
  const bool picture_sent = redraw_ || adapter_changed || monitor.shown() == Shown::hercules;
  if (picture_sent) {
    capture_frame(monitor, monitor.phosphor(), frame_);
    screen_.draw(frame_.picture, output_);
  }
  // Over the picture, the message is drawn again on what the picture sent.
  if (redraw_ || (picture_sent && graphics_message_covers_)) show_graphics_message();
  send();
  drawn_changes_ = video.changes();
  drawn_mode_ = video.mode();
  last_draw_ = Clock::now();
  redraw_ = false;
}

void TerminalPresentation::refresh(const Monitor& monitor, bool urgent) {
  monitor_ = &monitor;
  if (title_pending_ && (urgent || Clock::now() - last_title_ >= title_interval)) {
    title_pending_ = false;
    set_title(title_);
  }
  redraw_requested();
  take_covering_messages_away();
  if (monitor.shown() == Shown::text) {
    if (graphics_shown_) leave_graphics();
    if (redraw_) {
      redraw_text(monitor.console());
      if (!title_.empty()) set_title(title_);
      send();
    }
    redraw_ = false;
    return;
  }
  if (!graphics_shown_) enter_graphics();
  const auto interval = screen_.kind() == GraphicsKind::half_blocks ? half_block_interval : image_interval;
  if (!urgent && !redraw_ && Clock::now() - last_draw_ < interval) return;
  draw(monitor);
}

void TerminalPresentation::restore() {
  owns_terminal_ = false;
  restore_tty();  // also ends an image cut short, mouse reports and the title
}

// The value of CPLANE_TERMINAL_GRAPHICS as a choice; a value it cannot take is
// reported and left out, so that the terminal is asked.
std::optional<GraphicsChoice> forced_graphics_of(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  const char* setting = value->c_str();
  const auto forced = forced_graphics(setting);
  if (!forced) {
    const std::string line = message_line("CPLANE_TERMINAL_GRAPHICS=" + shown_in_message(setting) +
                                          ": expected sixel, kitty, truecolour or 256; asking the terminal");
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return forced;
}

}  // namespace

std::unique_ptr<Presentation> make_terminal_presentation_on(int in_fd, int out_fd, const TerminalSettings& settings) {
  if (!isatty(in_fd) || !isatty(out_fd))
    throw std::runtime_error("the terminal presentation needs a terminal on standard input and output");
  const auto forced = forced_graphics_of(settings.graphics);
  wait_for_foreground(in_fd);  // started in the background: the terminal is the shell's until `fg`
  if (!enter_raw_mode(in_fd)) throw std::runtime_error("cannot put the terminal into raw mode");
  open_terminal_output(out_fd);
  ProbeAnswers answers;
  if (!forced) {
    // The user's title is saved before any query, so that a terminal that
    // takes one for a title still gets the user's back at the end.
    if (has_title(settings) && !title_saved_noted() && write_fully(out_fd, save_title)) note_title_saved(true);
    const bool console = is_linux_console(settings);
    answers = probe_terminal(in_fd, out_fd, {!console && !in_multiplexer(settings), !console}, probe_timeout_ms);
  }
  return std::make_unique<TerminalPresentation>(in_fd, out_fd, choose_graphics(forced, answers, settings), answers,
                                                has_title(settings));
}

std::unique_ptr<Presentation> make_terminal_presentation(const TerminalSettings& settings) {
  return make_terminal_presentation_on(STDIN_FILENO, STDOUT_FILENO, settings);
}
