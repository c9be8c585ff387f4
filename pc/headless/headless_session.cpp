/*
 * Runs a program in-process on a PC whose keys come from a script and whose text and status lines
 * are kept in memory. The constructor builds a chain: the key source goes into a counting wrapper,
 * the wrapper into a recording presentation, and that into the PC. The session keeps raw pointers
 * to the wrapper and the presentation, so both are usable only while the PC lives. Each run()
 * installs the PC again and turns a ProgramExit into a status and message.
 */
#include "pc/headless/headless_session.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

#include "pc/headless/headless_presentation.h"
#include "pc/program_exit.h"

// The script's keys and clicks, counted, with the probe called before each
// wait's are handed over.
struct HeadlessSession::ProbedKeys : KeySource {
  explicit ProbedKeys(std::unique_ptr<KeySource> keys) : script(std::move(keys)) {}
  bool fetch(std::deque<KeyWord>& out, bool wait) override {
    // The queue may still hold unread keys and earlier clicks, so only the growth past these sizes
    // counts as handed over.
    const size_t keys_before = out.size(), clicks_before = clicks.size();
    const bool more = script->fetch(out, wait);
    script->fetch_clicks(clicks);
    const size_t handed = out.size() - keys_before + clicks.size() - clicks_before;
    // The count is raised only after the probe: with 3 events handed over before, a key with a
    // click calls it with 3 and leaves 5.
    if (handed > 0 && wait && probe) probe(events);  // the program has not looked yet
    events += handed;
    return more;
  }
  void fetch_clicks(std::vector<PointerClick>& out) override {
    out.insert(out.end(), clicks.begin(), clicks.end());
    clicks.clear();
  }
  std::unique_ptr<KeySource> script;
  std::vector<PointerClick> clicks;
  size_t events = 0;
  std::function<void(size_t)> probe;
};

// The headless presentation, keeping the status lines it is given.
struct HeadlessSession::Recording : HeadlessPresentation {
  using HeadlessPresentation::HeadlessPresentation;
  void show_status(std::string_view status) override { statuses.emplace_back(status); }
  std::vector<std::string> statuses;
};

// A fresh directory in the system's temporary directory, removed with all it holds.
struct HeadlessSession::OwnDirectory {
  OwnDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "cplane-session-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make a directory " + name);
    path = name;
  }
  ~OwnDirectory() {
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

HeadlessSession::HeadlessSession(std::unique_ptr<KeySource> keys, size_t events_in_script, PcSettings settings)
    : transcript_(std::make_unique<std::string>()), events_in_script_(events_in_script) {
  if (settings.screenshot_dir.empty()) {
    own_directory_ = std::make_unique<OwnDirectory>();
    settings.screenshot_dir = own_directory_->path;
  }
  auto probed = std::make_unique<ProbedKeys>(std::move(keys));
  // Taken before the move below, while this function still holds the pointer.
  keys_ = probed.get();
  // The sink captures the heap string, not the session, so it stays valid when the session is
  // moved.
  std::string* transcript = transcript_.get();
  auto presentation = std::make_unique<Recording>(
      std::move(probed), [transcript](std::string_view text) { transcript->append(text); });
  presentation_ = presentation.get();
  pc_ = std::make_unique<Pc>(std::move(presentation), std::move(settings));
  install_pc(pc_.get());
}

HeadlessSession::HeadlessSession(std::string script_bytes, PcSettings settings)
    : HeadlessSession(ByteKeyScript::from_string(std::move(script_bytes)), 0, std::move(settings)) {}

HeadlessSession HeadlessSession::from_key_names(std::string_view notation, PcSettings settings) {
  std::vector<ScriptItem> items = parse_key_names(notation, ClickItems::accepted);
  size_t events = 0;
  for (const ScriptItem& item : items) events += item.keys.size() + (item.click ? 1 : 0);
  return HeadlessSession(std::make_unique<NamedKeyScript>(std::move(items)), events, std::move(settings));
}

HeadlessSession::HeadlessSession(HeadlessSession&&) noexcept = default;

HeadlessSession::~HeadlessSession() {
  // A moved-from session has no PC, and another session may have installed its own since; neither
  // case may uninstall that one.
  if (pc_ && pc_installed() && &installed_pc() == pc_.get()) install_pc(nullptr);
}

const std::vector<std::string>& HeadlessSession::statuses() const { return presentation_->statuses; }

int HeadlessSession::run(void (*entry)(int, char**), std::vector<std::string> args) {
  args.insert(args.begin(), "cplane");
  std::vector<char*> argv;
  // Pointers are taken only after the insertion above, which can move the strings. The closing
  // null is not counted: {"1"} gives an argc of 2.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run([&] { entry(static_cast<int>(args.size()), argv.data()); });
}

int HeadlessSession::run(const std::function<void()>& program) {
  install_pc(pc_.get());
  last_error_.clear();
  try {
    program();
  } catch (const ProgramExit& exit) {
    last_error_ = exit.message;
    return exit.status;
  }
  return 0;
}

void HeadlessSession::set_probe(std::function<void(size_t)> probe) { keys_->probe = std::move(probe); }

size_t HeadlessSession::events_handed() const { return keys_->events; }
