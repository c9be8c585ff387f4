// An emulated PC with this program's hooks installed, for the tests of the
// readout, pointing and print text. Its keyboard hands over one event of a
// script each time the program waits for a key: a key, or a click on the
// picture (the presentation reports it, and the PC turns it into keys through
// the pointer hook). Every status line the PC shows is kept, and a probe can
// look at the PC just before each event. Program state starts from its start
// values; screen prints go to a directory of the PC's own, removed at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/view_state.h"
#include "control/program_state.h"
#include "control/program_progress.h"
#include "pc/key_script.h"
#include "pc/pc.h"
#include "select/crosshair_state.h"
#include "start/program_hooks.h"

struct ScriptEvent {
  std::vector<KeyWord> keys;  // typed at one wait
  std::optional<PointerClick> click;  // reported at the same wait, after the keys
  bool typed_ahead = false;   // handed over at the first poll after the events before it
};

// Items separated by blanks: CPLANE_KEYS items (each of their keys an event of
// its own; "+item" typed ahead), "click:X,Y" a click, "take:X,Y" the second
// click of a double click ("+click:..." while the program is busy), "keys+click:NAME:X,Y" the key NAME and a click at
// the same wait.
inline std::vector<ScriptEvent> script_events(std::string_view script) {
  std::vector<ScriptEvent> events;
  size_t at = 0;
  while (at < script.size()) {
    if (script[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = script.find(' ', at);
    if (script[at] == '"') end = script.find(' ', script.find('"', at + 1));
    if (end == std::string_view::npos) end = script.size();
    const std::string item(script.substr(at, end - at));
    at = end;
    const auto click_at = [](const std::string& xy, bool take) {
      PointerClick click;
      click.x = std::stoi(xy);
      click.y = std::stoi(xy.substr(xy.find(',') + 1));
      click.take = take;
      return click;
    };
    const bool ahead = item.starts_with("+");
    const std::string click_item = ahead ? item.substr(1) : item;
    if (click_item.starts_with("click:") || click_item.starts_with("take:")) {
      events.push_back({{}, click_at(click_item.substr(click_item.find(':') + 1), click_item[0] == 't'), ahead});
    } else if (item.starts_with("keys+click:")) {
      const size_t second = item.find(':', 11);
      const ScriptItem keys = parse_key_names(item.substr(11, second - 11)).front();
      events.push_back({keys.keys, click_at(item.substr(second + 1), false), false});
    } else {
      for (const ScriptItem& parsed : parse_key_names(item))
        for (KeyWord key : parsed.keys) events.push_back({{key}, std::nullopt, parsed.typed_ahead});
    }
  }
  return events;
}

// Runs `program`; returns the status it ended with (0 when it returns).
inline int exit_status_of(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

class HookedPc {
 public:
  explicit HookedPc(std::string_view script) : HookedPc(script_events(script)) {}
  explicit HookedPc(std::vector<ScriptEvent> events) {
    reset_program_state();
    char dir[] = "/tmp/cplane-hooks-XXXXXX";
    if (mkdtemp(dir) != nullptr) print_dir_ = dir;
    auto presentation = std::make_unique<ScriptedPresentation>(std::move(events));
    presentation_ = presentation.get();
    pc_ = std::make_unique<Pc>(std::move(presentation), PcSettings{print_dir_});
    pc_->set_hooks(program_hooks());
    install_pc(pc_.get());
    view_state.display_memory = pc_->hercules.memory();
  }
  ~HookedPc() {
    install_pc(nullptr);
    std::error_code ignored;
    if (!print_dir_.empty()) std::filesystem::remove_all(print_dir_, ignored);
  }
  HookedPc(const HookedPc&) = delete;
  HookedPc& operator=(const HookedPc&) = delete;

  Pc& pc() { return *pc_; }
  const std::filesystem::path& print_dir() const { return print_dir_; }
  // Every status line shown, in order (each differs from the one before).
  const std::vector<std::string>& statuses() const { return presentation_->statuses; }
  // Called with the event's index (from 0) just before each event is handed over.
  void set_probe(std::function<void(size_t)> probe) { presentation_->probe = std::move(probe); }
  size_t events_in_script() const { return presentation_->events.size(); }

  // Runs `program`; returns the exit status (0 when it returns).
  int run(const std::function<void()>& program) { return exit_status_of(program); }
  // Runs the program's entry with the arguments after argv[0].
  int run_entry(void (*entry)(int, char**), std::vector<std::string> args = {}) {
    args.insert(args.begin(), "cplane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return run([&] { entry(static_cast<int>(args.size()), argv.data()); });
  }

 private:
  struct ScriptedPresentation : Presentation {
    explicit ScriptedPresentation(std::vector<ScriptEvent> e) : events(std::move(e)) {}
    bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override {
      if (next == events.size()) return !wait;
      if (!wait && !events[next].typed_ahead) return true;
      if (probe) probe(next);
      const ScriptEvent& event = events[next++];
      keys.insert(keys.end(), event.keys.begin(), event.keys.end());
      if (event.click) clicks.push_back(*event.click);
      return true;
    }
    void fetch_clicks(std::vector<PointerClick>& out) override {
      out.insert(out.end(), clicks.begin(), clicks.end());
      clicks.clear();
    }
    void show_status(std::string_view status) override { statuses.emplace_back(status); }

    std::vector<ScriptEvent> events;
    size_t next = 0;
    std::vector<PointerClick> clicks;
    std::vector<std::string> statuses;
    std::function<void(size_t)> probe;
  };

  std::filesystem::path print_dir_;
  ScriptedPresentation* presentation_ = nullptr;
  std::unique_ptr<Pc> pc_;
};

// What the monitor shows, to compare two runs: the graphics frame and the
// colours shown for its indices, or the whole Hercules memory.
struct ShownFrame {
  std::vector<uint8_t> pixels;
  std::vector<Rgb> colours;
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};
inline ShownFrame shown_frame(const Pc& pc) {
  ShownFrame frame;
  if (pc.shown() == Shown::hercules) {
    frame.pixels.assign(pc.hercules.memory(), pc.hercules.memory() + 65536);
    return frame;
  }
  const VideoAdapter& video = pc.video;
  frame.pixels.assign(video.pixels(), video.pixels() + video.width() * video.height());
  for (int i = 0; i < 16; ++i) frame.colours.push_back(video.shown_colour(i));
  return frame;
}
