/*
 * Runs a program inside an emulated PC with scripted keys and captured text. Each constructor ends
 * in the private one, which wraps the key source in a counting probe, hands that to a headless
 * presentation and installs the PC built on it. Key fetches then pass from the PC's keyboard
 * through the probe to the script, while console text flows back into the transcript. A run turns
 * a thrown ProgramExit into a status and a stored message.
 */
#include "pc/none/headless_session.h"

#include "pc/none/none_presentation.h"

// The script's keys, counted, with the probe called before each handed over.
struct HeadlessSession::ProbedKeys : KeySource {
  explicit ProbedKeys(std::unique_ptr<KeySource> keys) : script(std::move(keys)) {}
  bool fetch(std::deque<KeyWord>& out, bool wait) override {
    const size_t before = out.size();
    const bool more = script->fetch(out, wait);
    // The index passed is the count before this fetch, so the first key gives 0. Keys that arrive
    // without a wait are counted but not probed.
    if (out.size() > before && wait && probe) probe(typed);  // the program has not looked yet
    typed += out.size() - before;
    return more;
  }
  std::unique_ptr<KeySource> script;
  size_t typed = 0;
  std::function<void(size_t)> probe;
};

HeadlessSession::HeadlessSession(std::unique_ptr<KeySource> keys, size_t keys_in_script, PcSettings settings)
    : transcript_(std::make_unique<std::string>()), keys_in_script_(keys_in_script) {
  auto probed = std::make_unique<ProbedKeys>(std::move(keys));
  // Ownership moves to the presentation below, so the raw pointer has to be taken first.
  keys_ = probed.get();
  // The sink captures the heap string, not the session, so moving the session leaves it valid.
  std::string* transcript = transcript_.get();
  auto presentation = std::make_unique<NonePresentation>(
      std::move(probed), [transcript](std::string_view text) { transcript->append(text); });
  pc_ = std::make_unique<Pc>(std::move(presentation), std::move(settings));
  install_pc(pc_.get());
}

HeadlessSession::HeadlessSession(std::string script_bytes, PcSettings settings)
    : HeadlessSession(ByteKeyScript::from_string(std::move(script_bytes)), 0, std::move(settings)) {}

HeadlessSession HeadlessSession::from_key_names(std::string_view notation, PcSettings settings) {
  std::vector<ScriptItem> items = parse_key_names(notation);
  size_t keys = 0;
  // For F7 F2 "0\n" End this gives 1 + 1 + 2 + 1 = 5.
  for (const ScriptItem& item : items) keys += item.keys.size();
  return HeadlessSession(std::make_unique<NamedKeyScript>(std::move(items)), keys, std::move(settings));
}

HeadlessSession::HeadlessSession(HeadlessSession&&) noexcept = default;

HeadlessSession::~HeadlessSession() {
  // A moved-from session has a null pc_, and another session may have installed its own PC since;
  // neither may uninstall that one.
  if (pc_ && pc_installed() && &installed_pc() == pc_.get()) install_pc(nullptr);
}

int HeadlessSession::run(void (*entry)(int, char**), std::vector<std::string> args) {
  args.insert(args.begin(), "cplane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // As for main, argv[argc] is null; the terminator is not counted in args.size().
  argv.push_back(nullptr);
  return run([&] { entry(static_cast<int>(args.size()), argv.data()); });
}

int HeadlessSession::run(const std::function<void()>& program) {
  // Another session may have been installed since construction.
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

size_t HeadlessSession::keys_typed() const { return keys_->typed; }
