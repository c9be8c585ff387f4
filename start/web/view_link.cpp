// What the page's "Link to this view" puts into its link (web/page.js): the
// print text's program, its first argument and the keys that draw the view on
// the screen: the CPLANE_KEYS script a print of the view would carry, without
// the print and the End that close it. During the dialogue there are no keys.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "start/print_view_text.h"

namespace {

constexpr std::string_view print_and_end = " F12 End";

}  // namespace

// "program\nargument\nkeys", malloc'ed for the page to free.
extern "C" EMSCRIPTEN_KEEPALIVE char* cplane_view_link() {
  std::string program, argument, keys;
  for (const auto& [key, value] : print_view_text()) {
    if (key == "Software") program = value;
    if (key == "cplane argument") argument = value;
    if (key == "CPLANE_KEYS") keys = value;
  }
  if (keys.ends_with(print_and_end)) keys.resize(keys.size() - print_and_end.size());
  const std::string link = program + "\n" + argument + "\n" + keys;
  char* out = static_cast<char*>(std::malloc(link.size() + 1));
  if (out != nullptr) std::memcpy(out, link.c_str(), link.size() + 1);
  return out;
}
