#include "pc/window/window_presentation.h"

#include <SDL2/SDL.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "pc/pc.h"
#include "pc/window/bitmap_font.h"
#include "pc/window/console_font.h"
#include "pc/window/key_map.h"
#include "pc/window/screen_image.h"
#include "pc/window/sdl_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto refresh_interval = std::chrono::milliseconds(33);  // a capture at most this often unless urgent
constexpr auto blink_interval = std::chrono::milliseconds(267);   // the cursor's phase, as on the VGA
constexpr int idle_wait_ms = 20;  // the window looks for restore() at least this often

// What the last capture saw, to skip captures of an unchanged screen.
struct Seen {
  Shown shown = Shown::text;
  uint64_t video = ~0ull, console = ~0ull;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class WindowPresentation final : public Presentation {
 public:
  explicit WindowPresentation(BitmapFont font) : font_(std::move(font)) {
    std::promise<void> opened;
    std::future<void> result = opened.get_future();
    // Signals are the program's: the window's thread never takes one.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this, &opened] { run_window(opened); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    try {
      result.get();
    } catch (...) {
      thread_.join();
      throw;
    }
  }
  ~WindowPresentation() override { restore(); }

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override;
  void refresh(const Monitor& monitor, bool urgent) override;
  void restore() override;
  bool shows_messages() const override { return true; }

 private:
  // The window's thread.
  void run_window(std::promise<void>& opened);
  void handle(const SDL_Event& event, SdlScreen& screen, bool& redraw);
  void draw(SdlScreen& screen, bool cursor_on);
  void type(KeyWord key);
  void wake_window();

  const BitmapFont font_;
  std::thread thread_;
  uint32_t wake_event_ = 0;  // an SDL user event: a new capture is waiting

  std::mutex mutex_;  // guards what follows
  std::condition_variable typed_or_closed_;
  std::deque<KeyWord> typed_;
  bool closed_ = false;  // the user closed the window
  std::unique_ptr<MonitorFrame> pending_ = std::make_unique<MonitorFrame>();
  bool pending_new_ = false;

  // The program's thread only.
  std::unique_ptr<MonitorFrame> staging_ = std::make_unique<MonitorFrame>();
  Clock::time_point last_capture_{};
  Seen seen_;
  bool restored_ = false;
  std::atomic<bool> stopping_ = false;  // restore() asked the window to go

  // The window's thread only.
  std::unique_ptr<MonitorFrame> shown_ = std::make_unique<MonitorFrame>();
  PixelImage image_;
};

bool WindowPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  if (restored_) return false;
  bool closed;
  {
    std::unique_lock lock(mutex_);
    if (wait) typed_or_closed_.wait(lock, [this] { return !typed_.empty() || closed_; });
    closed = closed_;
    if (!closed) keys.insert(keys.end(), typed_.begin(), typed_.end());
    typed_.clear();
  }
  if (closed) {
    restore();
    throw ProgramExit{0};  // as End ends the program
  }
  return true;
}

void WindowPresentation::refresh(const Monitor& monitor, bool urgent) {
  if (restored_) return;
  Clock::time_point now = Clock::now();
  if (!urgent && now - last_capture_ < refresh_interval) return;
  Seen seen{monitor.shown(), monitor.video().changes(), monitor.console().changes()};
  // Hercules memory is written directly, without a count: always look again.
  if (seen == seen_ && seen.shown != Shown::hercules) return;
  seen_ = seen;
  last_capture_ = now;
  capture_frame(monitor, monitor.phosphor(), *staging_);
  {
    std::lock_guard lock(mutex_);
    std::swap(staging_, pending_);
    pending_new_ = true;
  }
  wake_window();
}

// Called on the program's thread only, never from a signal handler: a signal
// needs nothing of the window, the display server cleans up after the process.
void WindowPresentation::restore() {
  if (restored_) return;
  restored_ = true;
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void WindowPresentation::wake_window() {
  if (wake_event_ == uint32_t(-1)) return;  // no event to spare: the window looks again at its next timeout
  SDL_Event wake{};
  wake.type = wake_event_;
  SDL_PushEvent(&wake);
}

void WindowPresentation::type(KeyWord key) {
  std::lock_guard lock(mutex_);
  typed_.push_back(key);
  typed_or_closed_.notify_all();
}

void WindowPresentation::run_window(std::promise<void>& opened) {
  std::unique_ptr<SdlScreen> screen;
  try {
    screen = std::make_unique<SdlScreen>("cplane");
    wake_event_ = SDL_RegisterEvents(1);
  } catch (...) {
    opened.set_exception(std::current_exception());
    return;
  }
  opened.set_value();
  bool cursor_on = true, redraw = true;
  Clock::time_point next_blink = Clock::now() + blink_interval;
  for (;;) {
    auto until_blink = std::chrono::duration_cast<std::chrono::milliseconds>(next_blink - Clock::now()).count();
    int timeout = shown_->shown == Shown::text ? int(std::clamp<long>(until_blink, 1, idle_wait_ms)) : idle_wait_ms;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout)) {
      do handle(event, *screen, redraw);
      while (SDL_PollEvent(&event));
    }
    if (stopping_) break;
    {
      std::lock_guard lock(mutex_);
      if (pending_new_) {
        std::swap(pending_, shown_);
        pending_new_ = false;
        redraw = true;
      }
    }
    if (Clock::now() >= next_blink) {
      cursor_on = !cursor_on;
      next_blink = Clock::now() + blink_interval;
      redraw |= shown_->shown == Shown::text;
    }
    if (redraw) draw(*screen, cursor_on);
    redraw = false;
  }
}

void WindowPresentation::handle(const SDL_Event& event, SdlScreen& screen, bool& redraw) {
  switch (event.type) {
    case SDL_QUIT: {
      screen.hide();
      std::lock_guard lock(mutex_);
      closed_ = true;
      typed_or_closed_.notify_all();
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        screen.show_again();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      redraw = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)) {
        if (!event.key.repeat) screen.toggle_full_screen();
      } else if (auto word = bios_key_for(key.sym, key.mod)) {
        type(*word);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      std::deque<KeyWord> keys;
      bios_keys_for_text(event.text.text, keys);
      for (KeyWord k : keys) type(k);
      break;
    }
    default:
      break;
  }
}

void WindowPresentation::draw(SdlScreen& screen, bool cursor_on) {
  switch (shown_->shown) {
    case Shown::text:
      draw_text_screen(*shown_, font_, cursor_on, image_);
      break;
    case Shown::graphics:
    case Shown::hercules:
      draw_picture(shown_->picture, image_);
      break;
  }
  screen.show(image_);
}

}  // namespace

std::unique_ptr<Presentation> make_window_presentation() {
  return std::make_unique<WindowPresentation>(load_console_font());
}
