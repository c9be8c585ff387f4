// The headless presentation: nothing is shown; the console's text goes to a
// stream as it is written (a form feed "\f" where the screen is cleared), and the
// keys (and a test script's clicks) come from a key script.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pc/key_script.h"
#include "pc/presentation.h"

class HeadlessPresentation : public Presentation {
 public:
  using TextSink = std::function<void(std::string_view)>;
  // `flush` runs at each key wait (may be empty).
  HeadlessPresentation(std::unique_ptr<KeySource> keys, TextSink sink, std::function<void()> flush = {});

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override;
  void fetch_clicks(std::vector<PointerClick>& clicks) override;
  void text_written(std::string_view text) override;
  void screen_cleared() override;

 private:
  std::unique_ptr<KeySource> keys_;
  TextSink sink_;
  std::function<void()> flush_;
};

// The presentation CPLANE_DISPLAY=none chooses: keys from CPLANE_KEYS when
// `cplane_keys` is given, else from standard input; text to standard output. A
// failed write is kept for lost_output() and the text after it dropped. Throws
// KeyScriptError for a bad CPLANE_KEYS.
std::unique_ptr<Presentation> make_none_presentation(const char* cplane_keys);
