#include "pc/headless/headless_presentation.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

HeadlessPresentation::HeadlessPresentation(std::unique_ptr<KeySource> keys, TextSink sink, std::function<void()> flush)
    : keys_(std::move(keys)), sink_(std::move(sink)), flush_(std::move(flush)) {}

bool HeadlessPresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  if (wait && flush_) flush_();
  return keys_->fetch(keys, wait);
}

void HeadlessPresentation::fetch_clicks(std::vector<PointerClick>& clicks) { keys_->fetch_clicks(clicks); }

void HeadlessPresentation::text_written(std::string_view text) { sink_(text); }

void HeadlessPresentation::screen_cleared() { sink_("\f"); }

namespace {

// Standard output as the headless presentation writes it: the first failure is
// kept with the system's reason and later text is dropped, so that the run goes
// on (and its screen prints are made) when nobody reads the text any more.
struct StandardOutput {
  void write(std::string_view text) {
    if (!failure.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failed();
    for (char c : text) {
      if (c == '\n' || c == '\r') {
        line_start = true;
      } else if (c != '\f' && c != '\a') {  // a form feed moves down, not to the line's start
        line_start = false;
      }
    }
  }
  // On a terminal, the user's shell prompt and the messages after the run
  // start on a line of their own; text for a file or a pipe stays as written.
  void finish_line() {
    if (line_start || !isatty(STDOUT_FILENO)) return;
    write("\n");
  }
  void flush() {
    if (!failure.empty()) return;
    errno = 0;
    if (std::fflush(stdout) != 0) failed();
  }
  void failed() { failure = std::strerror(errno != 0 ? errno : EIO); }
  std::string failure;
  bool line_start = true;
};

class StandardOutputPresentation final : public HeadlessPresentation {
 public:
  StandardOutputPresentation(std::unique_ptr<KeySource> keys, std::shared_ptr<StandardOutput> out)
      : HeadlessPresentation(
            std::move(keys), [out](std::string_view text) { out->write(text); }, [out] { out->flush(); }),
        out_(std::move(out)) {}
  void restore() override {
    out_->finish_line();
    out_->flush();
  }
  std::string lost_output() const override { return out_->failure; }

 private:
  std::shared_ptr<StandardOutput> out_;
};

}  // namespace

std::unique_ptr<Presentation> make_none_presentation(const char* cplane_keys) {
  std::unique_ptr<KeySource> keys;
  if (cplane_keys != nullptr) {
    keys = std::make_unique<NamedKeyScript>(parse_key_names(cplane_keys));
  } else {
    keys = ByteKeyScript::from_fd(STDIN_FILENO);
  }
  return std::make_unique<StandardOutputPresentation>(std::move(keys), std::make_shared<StandardOutput>());
}
