/*
 * Builds message lines from one shared program name and escapes text for use in them.
 */
#include "pc/user_message.h"

namespace {

// A local static is built on first use, so messages work even during static initialisation.
std::string& name_storage() {
  static std::string name = "cplane";
  return name;
}

}  // namespace

void set_program_name(std::string_view name) {
  if (!name.empty()) name_storage().assign(name);
}

const std::string& program_name() { return name_storage(); }

std::string message_line(std::string_view text) {
  std::string line = program_name();
  line += ": ";
  line += text;
  return line;
}

std::string shown_in_message(std::string_view text, size_t limit) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  // The limit counts bytes before escaping; the result can be up to four times longer, plus the
  // dots.
  const bool shortened = text.size() > limit;
  if (shortened) text = text.substr(0, limit);
  for (char c : text) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  if (shortened) shown += "...";
  return shown;
}
