/*
 * Turns two environment variables into engine settings and hands them on before rows are computed.
 * Each parser returns a usable value whatever the text is, and reports a text it cannot take
 * through its warning.
 */
#include "start/engine_settings.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "fractal/engines/row_engine.h"
#include "fractal/row_source.h"
#include "pc/user_message.h"

int row_threads_of_setting(const char* setting, std::string& warning) {
  warning.clear();
  if (setting == nullptr || *setting == '\0') return 0;
  const std::string_view text(setting);
  if (text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Leading zeros do not count towards the length: "0008" has one digit left and gives 8, while
    // "000" has none and falls through to the warning.
    const size_t digits = text.find_first_not_of('0');
    if (digits != std::string_view::npos) {
      // More digits than any count of threads: the most, without overflow.
      if (text.size() - digits > 4) return max_row_threads;
      const int threads = std::atoi(setting);
      return threads < max_row_threads ? threads : max_row_threads;
    }
  }
  // The library may return 0 when it cannot tell the number of threads; the message then says 1.
  const unsigned hardware = std::thread::hardware_concurrency();
  warning = "CPLANE_THREADS=" + shown_in_message(text) + ": expected a whole number of threads from 1; using all " +
            std::to_string(hardware > 0 ? hardware : 1);
  return 0;
}

bool simd_off_of_setting(const char* setting, std::string& warning) {
  warning.clear();
  if (setting == nullptr || *setting == '\0') return false;
  if (std::strcmp(setting, "off") == 0) return true;
  warning = "CPLANE_SIMD=" + shown_in_message(setting) + ": expected off; using SIMD where the CPU has it";
  return false;
}

// One warning string serves both settings, because each parser clears it first; a complaint about
// the threads is not added a second time.
void take_engine_settings(std::vector<std::string>& warnings) {
  std::string warning;
  set_row_threads(row_threads_of_setting(std::getenv("CPLANE_THREADS"), warning));
  if (!warning.empty()) warnings.push_back(warning);
  switch_simd_off(simd_off_of_setting(std::getenv("CPLANE_SIMD"), warning));
  if (!warning.empty()) warnings.push_back(warning);
}
