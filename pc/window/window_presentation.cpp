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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/program_exit.h"
#include "pc/screen_paint/bitmap_font.h"
#include "pc/screen_paint/screen_image.h"
#include "pc/screen_paint/seen_frame.h"
#include "pc/user_message.h"
#include "pc/window/console_font.h"
#include "pc/window/event_wait.h"
#include "pc/window/key_map.h"
#include "pc/window/sdl_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto refresh_interval = std::chrono::milliseconds(33);  // a capture at most this often unless urgent
constexpr auto blink_interval = std::chrono::milliseconds(267);   // the cursor's phase, as on the VGA
constexpr auto message_time = std::chrono::seconds(6);            // a message stays in the title this long
constexpr auto title_interval = std::chrono::milliseconds(100);   // the title changes at most this often
constexpr const char* untitled = "cplane";
constexpr int status_window_gone = 2;  // a presentation that cannot go on
constexpr const char* connection_lost = "the window is gone: the connection to the display server was lost";
constexpr const char* window_destroyed = "the window is gone: another program destroyed it";

// A screen whose connection was lost, kept to the end of the process.
SdlScreen* abandoned_screen = nullptr;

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
  void fetch_clicks(std::vector<PointerClick>& clicks) override;
  void refresh(const Monitor& monitor, bool urgent) override;
  void show_status(std::string_view status) override;
  void show_message(std::string_view line) override;
  void restore() override;
  bool shows_messages() const override { return true; }

 private:
  // The window's thread.
  void run_window(std::promise<void>& opened);
  void window_gone(const char* why);
  int wait_ms(Clock::time_point now) const;
  // What the window's thread has to do before it sleeps again.
  struct Due {
    bool draw = true;     // the capture shown is to be drawn into the screen's pages
    bool present = true;  // the page shown is to be shown again
  };
  void handle(const SDL_Event& event, SdlScreen& screen, Due& due);
  void click(const SDL_MouseButtonEvent& button, const SdlScreen& screen);
  void wheel(const SDL_MouseWheelEvent& wheel, const SdlScreen& screen);
  void take_title(Clock::time_point now);
  const std::string& wanted_title() const;
  void show_title(SdlScreen& screen, Clock::time_point now);
  void draw(SdlScreen& screen, bool cursor_on);
  void type(KeyWord key);
  // The program's thread: hands `change` over to the window under the lock and
  // wakes it, unless `change` says a wake-up is on its way already.
  template <typename Change>
  void hand_over(Change change);
  void wake_window();

  const BitmapFont font_;
  std::thread thread_;
  std::unique_ptr<EventWait> events_;  // made by the window's thread before it says it is open

  std::mutex mutex_;  // guards what follows
  std::condition_variable typed_or_closed_;
  std::deque<KeyWord> typed_;
  std::vector<PointerClick> clicked_;
  bool closed_ = false;         // the user closed the window
  const char* gone_ = nullptr;  // why the window is gone, when something outside ended it
  std::unique_ptr<MonitorFrame> pending_ = std::make_unique<MonitorFrame>();
  bool pending_new_ = false;
  std::optional<std::string> status_new_, message_new_;  // for the title, not yet taken

  // The program's thread only.
  std::unique_ptr<MonitorFrame> staging_ = std::make_unique<MonitorFrame>();
  Clock::time_point last_capture_{};
  SeenFrame seen_;  // what the last capture saw
  bool restored_ = false;
  std::atomic<bool> stopping_ = false;  // restore() asked the window to go

  // The window's thread only.
  std::unique_ptr<MonitorFrame> shown_ = std::make_unique<MonitorFrame>();
  PixelImage image_;
  bool cursor_on_ = true;
  bool destroyed_ = false;  // another program destroyed the window
  Clock::time_point next_blink_{};
  std::string status_, message_, title_ = untitled;
  Clock::time_point message_until_{}, title_changed_{};
};

bool WindowPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  if (restored_) return false;
  bool closed;
  const char* gone;
  {
    std::unique_lock lock(mutex_);
    // A click wakes the wait too: the keyboard turns it into keys at once.
    if (wait) typed_or_closed_.wait(lock, [this] { return !typed_.empty() || !clicked_.empty() || closed_ || gone_; });
    gone = gone_;
    closed = closed_ || gone;
    if (!closed) keys.insert(keys.end(), typed_.begin(), typed_.end());
    typed_.clear();
  }
  if (gone) {
    restore();
    throw ProgramExit{status_window_gone, message_line(gone)};
  }
  if (closed) {
    restore();
    throw ProgramExit{0};  // as End ends the program
  }
  return true;
}

void WindowPresentation::fetch_clicks(std::vector<PointerClick>& clicks) {
  if (restored_) return;
  std::lock_guard lock(mutex_);
  clicks.insert(clicks.end(), clicked_.begin(), clicked_.end());
  clicked_.clear();
}

template <typename Change>
void WindowPresentation::hand_over(Change change) {
  if (restored_) return;
  bool wake;
  {
    std::lock_guard lock(mutex_);
    wake = change();
  }
  if (wake) wake_window();
}

// The status changes with every row drawn: while one is waiting for the window,
// the next replaces it without another wake-up.
void WindowPresentation::show_status(std::string_view status) {
  hand_over([&] {
    bool waiting = status_new_.has_value();
    status_new_ = std::string(status);
    return !waiting;
  });
}

void WindowPresentation::show_message(std::string_view line) {
  hand_over([&] {
    message_new_ = std::string(line);
    return true;
  });
}

void WindowPresentation::refresh(const Monitor& monitor, bool urgent) {
  if (restored_) return;
  Clock::time_point now = Clock::now();
  if (!urgent && now - last_capture_ < refresh_interval) return;
  if (seen_.unchanged(monitor)) return;
  last_capture_ = now;
  capture_frame(monitor, monitor.phosphor(), *staging_);
  hand_over([&] {
    std::swap(staging_, pending_);
    pending_new_ = true;
    return true;
  });
}

// Called on the program's thread only, never from a signal handler: a signal
// needs nothing of the window, the display server cleans up after the process.
void WindowPresentation::restore() {
  if (restored_) return;
  restored_ = true;
  stopping_ = true;
  wake_window();
  if (thread_.joinable()) thread_.join();
}

void WindowPresentation::wake_window() {
  if (events_) events_->wake();
}

void WindowPresentation::type(KeyWord key) {
  std::lock_guard lock(mutex_);
  typed_.push_back(key);
  typed_or_closed_.notify_all();
}

void WindowPresentation::run_window(std::promise<void>& opened) {
  std::unique_ptr<SdlScreen> screen;
  try {
    screen = std::make_unique<SdlScreen>(untitled);
    events_ = std::make_unique<EventWait>(screen->window(), message_line(connection_lost));
  } catch (...) {
    opened.set_exception(std::current_exception());
    return;
  }
  opened.set_value();
  Due due;
  next_blink_ = Clock::now() + blink_interval;
  // Asleep until something is to be done: an event (a key, the window, a capture
  // or restore() waking it), the cursor's next phase, a message's end.
  for (;;) {
    SDL_Event event;
    if (events_->next(event, wait_ms(Clock::now()))) {
      do handle(event, *screen, due);
      while (SDL_PollEvent(&event));
    }
    if (events_->connection_lost()) {
      // Every call on the screen would be one on a connection that is gone: it
      // is left as it is, to the end of the process.
      abandoned_screen = screen.release();
      window_gone(connection_lost);
      return;
    }
    if (destroyed_) {
      window_gone(window_destroyed);
      break;
    }
    if (stopping_) break;
    Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(mutex_);
      if (pending_new_) {
        std::swap(pending_, shown_);
        pending_new_ = false;
        due.draw = true;
      }
      take_title(now);
    }
    show_title(*screen, now);
    const bool text = shown_->shown == Shown::text;
    if (text && now >= next_blink_) {
      cursor_on_ = !cursor_on_;
      next_blink_ = now + blink_interval;
      due.present = true;
    }
    if (due.draw) {
      // Both of the text screen's cursor phases, so that a blink is one copy.
      draw(*screen, false);
      if (text) draw(*screen, true);
    }
    if (due.draw || due.present) screen->present(text && cursor_on_ ? 1 : 0);
    due = {false, false};
  }
}

// Something outside ended the window (the display server's connection was lost,
// another program destroyed it): the program's thread hears of it at its next
// look for keys, or at once when it waits for one.
void WindowPresentation::window_gone(const char* why) {
  std::lock_guard lock(mutex_);
  gone_ = why;
  typed_or_closed_.notify_all();
}

// How long the window may sleep with nothing happening; -1 for as long as it takes.
int WindowPresentation::wait_ms(Clock::time_point now) const {
  std::optional<Clock::time_point> until;
  auto sooner = [&until](Clock::time_point t) { until = until ? std::min(*until, t) : t; };
  if (shown_->shown == Shown::text) sooner(next_blink_);
  if (!message_.empty()) sooner(message_until_);
  if (wanted_title() != title_) sooner(title_changed_ + title_interval);
  if (!until) return -1;
  // Rounded up, so that the wake-up finds the moment passed.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
  return int(std::clamp<long>(ms, 0, 60'000));
}

// Under the lock: the status and message handed over since the last look.
void WindowPresentation::take_title(Clock::time_point now) {
  if (status_new_) status_ = std::move(*status_new_);
  if (message_new_) {
    message_ = std::move(*message_new_);
    message_until_ = now + message_time;
  }
  status_new_.reset();
  message_new_.reset();
}

// A message for its time, else the program's status, else the program's name.
const std::string& WindowPresentation::wanted_title() const {
  static const std::string name = untitled;
  return !message_.empty() ? message_ : !status_.empty() ? status_ : name;
}

// The title, at most once a title_interval: the status can change far faster than
// anybody reads it.
void WindowPresentation::show_title(SdlScreen& screen, Clock::time_point now) {
  if (!message_.empty() && now >= message_until_) message_.clear();
  const std::string& title = wanted_title();
  if (title == title_ || now - title_changed_ < title_interval) return;
  title_ = title;
  title_changed_ = now;
  screen.set_title(title_);
}

void WindowPresentation::handle(const SDL_Event& event, SdlScreen& screen, Due& due) {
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
        due.present = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      screen.forget_composed();
      due.draw = true;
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
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) click(event.button, screen);
      break;
    case SDL_MOUSEWHEEL:
      wheel(event.wheel, screen);
      break;
    case SDL_TEXTINPUT: {
      std::deque<KeyWord> keys;
      bios_keys_for_text(event.text.text, keys);
      for (KeyWord k : keys) type(k);
      break;
    }
    default:
      if (events_->destroys_window(event)) destroyed_ = true;
      break;
  }
}

// A click on the picture, at the position of the monitor's frame under the
// pointer; the text screen and the bars beside the picture take none.
void WindowPresentation::click(const SDL_MouseButtonEvent& button, const SdlScreen& screen) {
  if (shown_->shown == Shown::text) return;
  std::optional<Point> at = screen.image_position(button.x, button.y);
  if (!at) return;
  std::lock_guard lock(mutex_);
  clicked_.push_back({at->x, at->y, button.clicks == 2});
  typed_or_closed_.notify_all();
}

// A wheel step on the picture, as a click is taken. SDL adds up a trackpad's
// fractions of a step and reports whole steps in `y` (0 until one is whole);
// several steps in one event are one zoom, as the later ones would come while
// the first one's keys wait.
void WindowPresentation::wheel(const SDL_MouseWheelEvent& wheel, const SdlScreen& screen) {
  if (wheel.y == 0 || shown_->shown == Shown::text) return;
  std::optional<Point> at = screen.image_position(wheel.mouseX, wheel.mouseY);
  if (!at) return;
  std::lock_guard lock(mutex_);
  clicked_.push_back({at->x, at->y, false, wheel.y > 0 ? WheelStep::up : WheelStep::down});
  typed_or_closed_.notify_all();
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
  screen.load(cursor_on ? 1 : 0, image_);
}

}  // namespace

std::unique_ptr<Presentation> make_window_presentation(const WindowSettings& settings) {
  return std::make_unique<WindowPresentation>(load_console_font(settings.font_file));
}
