// Formatted input: any keys typed as answers convert as an independent reading
// of the answer says ("%d" saturating at 16 bits, "%f" finite); typing any keys
// ends at the end of input with status 2.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pc/formatted_input.h"
#include "pc/headless/headless_session.h"
#include "pc/platform.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void check_int16(std::string_view answer) {
  int16_t value = 77;
  const bool ok = convert_int16(answer, value);
  size_t at = !answer.empty() && (answer[0] == '+' || answer[0] == '-') ? 1 : 0;
  const bool has_digit = at < answer.size() && is_digit(answer[at]);
  FUZZ_CHECK(ok == has_digit);
  if (!ok) {
    FUZZ_CHECK(value == 77);
    return;
  }
  long magnitude = 0;
  for (; at < answer.size() && is_digit(answer[at]); ++at) magnitude = std::min(40000L, magnitude * 10 + answer[at] - '0');
  const long want = answer[0] == '-' ? std::max(-32768L, -magnitude) : std::min(32767L, magnitude);
  FUZZ_CHECK(value == want);
}

void check_real(std::string_view answer) {
  float value = 0.25f;
  if (!convert_real(answer, value)) {
    FUZZ_CHECK(value == 0.25f);
    return;
  }
  FUZZ_CHECK(std::isfinite(value));
  // Where strtod reads a decimal number at the start, the value is its nearest float
  // (or the largest float beyond the range).
  const std::string text(answer);
  const double reference = std::strtod(text.c_str(), nullptr);
  if (std::isfinite(reference) && std::fabs(reference) < 3.0e38 && text.find_first_of("xXnNiI") == std::string::npos)
    FUZZ_CHECK(value == std::strtof(text.c_str(), nullptr));
}

void check_word(std::string_view answer) {
  std::string word = "kept";
  const bool ok = convert_word(answer, word);
  FUZZ_CHECK(ok == (!answer.empty() && answer[0] != ' ' && answer[0] != '\t'));
  if (ok) FUZZ_CHECK(answer.substr(0, word.size()) == word && word.find_first_of(" \t") == std::string::npos);
  else FUZZ_CHECK(word == "kept");
}

// Reads answers from the typed keys until the input ends.
void read_answers() {
  for (int i = 0;; ++i) {
    int16_t n = 0;
    float f = 0;
    std::string w;
    if (i % 3 == 0) console_read_int16(n);
    if (i % 3 == 1) console_read_real(f);
    if (i % 3 == 2) console_read_word(w);
    FUZZ_CHECK(std::isfinite(f));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view answer(reinterpret_cast<const char*>(data), size);
  check_int16(answer);
  check_real(answer);
  check_word(answer);

  HeadlessSession session{std::string(answer)};
  const int status = session.run([](int, char**) { read_answers(); });
  FUZZ_CHECK(status == 2);
  FUZZ_CHECK(session.pc().console.cursor_row() >= 0 && session.pc().console.cursor_row() < 25);
  return 0;
}
