#include "pc/web/web_presentation.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "pc/key_script.h"
#include "pc/monitor_frame.h"
#include "pc/screen_paint/bitmap_font.h"
#include "pc/screen_paint/cp437.h"
#include "pc/screen_paint/screen_image.h"
#include "pc/screen_paint/seen_frame.h"
#include "pc/web/browser_keys.h"
#include "pc/web/page.h"
#include "pc/web/pc_font.h"

namespace {

constexpr double refresh_interval_ms = 33;  // a capture at most this often unless urgent
constexpr double yield_interval_ms = 15;    // the page's turn at least this often while drawing
constexpr int key_wait_ms = 1000;           // a wait for a key looks again at least this often

// Typed on the page, not yet fetched by the keyboard. The page's calls reach
// these between the program's turns, never during them.
std::deque<KeyWord> typed;
std::vector<PointerClick> clicked;

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The text screen's 25 lines, trailing blanks removed, each ended by "\n".
std::string text_lines(const Console& console) {
  std::string lines;
  for (int row = 0; row < Console::rows; ++row) {
    std::string_view text = console.row_text(row);
    const size_t end = text.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    for (const char cell : text) {
      const auto code = static_cast<uint8_t>(cell);
      append_utf8(code >= 0x20 && code < 0x7F ? char32_t(code) : cp437_to_unicode[code], lines);
    }
    lines.push_back('\n');
  }
  return lines;
}

class WebPresentation final : public Presentation {
 public:
  explicit WebPresentation(const char* key_script) : font_(BitmapFont::parse({pc_font_psf, pc_font_psf_size})) {
    if (key_script != nullptr && *key_script != '\0')
      script_ = std::make_unique<NamedKeyScript>(parse_key_names(key_script));
  }

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override;
  void fetch_clicks(std::vector<PointerClick>& clicks) override;
  void refresh(const Monitor& monitor, bool urgent) override;
  void show_status(std::string_view status) override { page_status(std::string(status)); }
  void show_message(std::string_view line) override { page_message(std::string(line)); }
  bool shows_messages() const override { return true; }
  void bring_file(const std::string& name) override;
  void print_written(const std::string& file) override;
  void restore() override;

 private:
  void show(const Monitor& monitor);

  const BitmapFont font_;
  std::unique_ptr<NamedKeyScript> script_;  // null once its keys are all typed
  const Monitor* monitor_ = nullptr;  // the last one refreshed: it outlives its use here
  MonitorFrame frame_;
  PixelImage image_, with_cursor_;
  SeenFrame seen_;  // what the last capture saw
  double last_capture_ = -1e9, last_yield_ = 0;
  bool restored_ = false;
};

bool WebPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  // The script's keys come first, each when the program waits for a key (or at
  // once where typed ahead), as in a headless run.
  if (script_) {
    const size_t before = keys.size();
    if (!script_->fetch(keys, wait))
      script_.reset();
    else if (keys.size() > before || !wait)
      wait = false;  // nothing to wait for: the program has a key, or looks between rows
  }
  if (wait && typed.empty() && clicked.empty()) {
    // Waiting on the user: nothing typed ahead.
    page_state("waiting");
    while (typed.empty() && clicked.empty()) page_wait_for_input(key_wait_ms);
    page_state("running");
    last_yield_ = page_now();
  } else if (const double now = page_now(); now - last_yield_ >= yield_interval_ms) {
    page_take_turn();
    last_yield_ = page_now();
  }
  keys.insert(keys.end(), typed.begin(), typed.end());
  typed.clear();
  return true;
}

void WebPresentation::fetch_clicks(std::vector<PointerClick>& clicks) {
  clicks.insert(clicks.end(), clicked.begin(), clicked.end());
  clicked.clear();
}

void WebPresentation::refresh(const Monitor& monitor, bool urgent) {
  monitor_ = &monitor;
  if (restored_) return;
  const double now = page_now();
  if (!urgent && now - last_capture_ < refresh_interval_ms) return;
  if (seen_.unchanged(monitor)) return;
  last_capture_ = now;
  show(monitor);
}

void WebPresentation::show(const Monitor& monitor) {
  capture_frame(monitor, monitor.phosphor(), frame_);
  if (frame_.shown == Shown::text) {
    // Both of the cursor's phases, so that the page blinks it with no call here.
    draw_text_screen(frame_, font_, false, image_);
    draw_text_screen(frame_, font_, true, with_cursor_);
    page_draw(image_.pixels.data(), with_cursor_.pixels.data(), image_.width, image_.height);
  } else {
    draw_picture(frame_.picture, image_);
    page_draw(image_.pixels.data(), nullptr, image_.width, image_.height);
  }
  page_text_screen(text_lines(monitor.console()));
}

void WebPresentation::bring_file(const std::string& name) {
  struct stat info;
  if (name.empty() || ::stat(name.c_str(), &info) == 0) return;
  page_state("file");
  page_bring_file(name);
  page_state("running");
  last_yield_ = page_now();
}

void WebPresentation::print_written(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t slash = file.find_last_of('/');
  page_download(slash == std::string::npos ? file : file.substr(slash + 1),
                reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The program has ended: the monitor shows what the PC shows now (the text
// screen, text mode having been restored), and stays so.
void WebPresentation::restore() {
  if (restored_) return;
  if (monitor_ != nullptr) show(*monitor_);
  restored_ = true;
}

}  // namespace

std::unique_ptr<Presentation> make_web_presentation(const char* key_script) {
  return std::make_unique<WebPresentation>(key_script);
}

int cplane_key(const char* key, int held) {
  const std::optional<KeyWord> word = bios_key_for_browser(key, static_cast<HeldModifiers>(held & 7));
  if (!word) return 0;
  typed.push_back(*word);
  return 1;
}

void cplane_pointer(int x, int y, int action) {
  const WheelStep wheel = action == 2 ? WheelStep::up : action == 3 ? WheelStep::down : WheelStep::none;
  clicked.push_back({x, y, action == 1, wheel});
}
