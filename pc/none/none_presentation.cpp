/*
 * Connects a key source and a text sink to the presentation interface without drawing anything.
 * The factory picks named keys when a notation is given and standard input bytes otherwise, and
 * sends text to standard output.
 */
#include "pc/none/none_presentation.h"

#include <unistd.h>

NonePresentation::NonePresentation(std::unique_ptr<KeySource> keys, TextSink sink, std::function<void()> flush)
    : keys_(std::move(keys)), sink_(std::move(sink)), flush_(std::move(flush)) {}

bool NonePresentation::fetch_keys(std::deque<KeyWord>& keys, bool wait) {
  // Buffered output, such as a prompt, must be out before the fetch blocks.
  if (wait && flush_) flush_();
  return keys_->fetch(keys, wait);
}

void NonePresentation::text_written(std::string_view text) { sink_(text); }

void NonePresentation::screen_cleared() { sink_("\f"); }

std::unique_ptr<Presentation> make_none_presentation(const char* cplane_keys) {
  std::unique_ptr<KeySource> keys;
  if (cplane_keys != nullptr) {
    keys = std::make_unique<NamedKeyScript>(parse_key_names(cplane_keys));
  } else {
    keys = ByteKeyScript::from_fd(STDIN_FILENO);
  }
  return std::make_unique<NonePresentation>(
      std::move(keys), [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
      [] { std::fflush(stdout); });
}
