#include "pc/none/headless_session.h"

#include "pc/none/none_presentation.h"

HeadlessSession::HeadlessSession(std::unique_ptr<KeySource> keys, PcSettings settings)
    : transcript_(std::make_unique<std::string>()) {
  std::string* transcript = transcript_.get();
  auto presentation = std::make_unique<NonePresentation>(
      std::move(keys), [transcript](std::string_view text) { transcript->append(text); });
  pc_ = std::make_unique<Pc>(std::move(presentation), std::move(settings));
  install_pc(pc_.get());
}

HeadlessSession::HeadlessSession(std::string script_bytes, PcSettings settings)
    : HeadlessSession(ByteKeyScript::from_string(std::move(script_bytes)), std::move(settings)) {}

HeadlessSession HeadlessSession::from_key_names(std::string_view notation, PcSettings settings) {
  return HeadlessSession(std::make_unique<NamedKeyScript>(parse_key_names(notation)), std::move(settings));
}

HeadlessSession::HeadlessSession(HeadlessSession&&) noexcept = default;

HeadlessSession::~HeadlessSession() {
  if (pc_ && pc_installed() && &installed_pc() == pc_.get()) install_pc(nullptr);
}

int HeadlessSession::run(void (*entry)(int, char**), std::vector<std::string> args) {
  install_pc(pc_.get());
  args.insert(args.begin(), "cplane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  try {
    entry(static_cast<int>(args.size()), argv.data());
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return 0;
}

const std::string& HeadlessSession::last_error() const { return pc_->exit_message(); }
