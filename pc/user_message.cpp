#include "pc/user_message.h"

#include <cstdint>
#include <optional>

#include "pc/utf8.h"

namespace {

// A local static is built on first use, so messages work even during static initialisation.
std::string& name_storage() {
  static std::string name = "cplane";
  return name;
}

void append_escaped(std::string& shown, unsigned char byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += hex[byte >> 4];
  shown += hex[byte & 0xF];
}

// U+0080 to U+009F: the C1 controls, which a terminal acts on (U+009B is CSI,
// U+009C ends a title) as it does on the raw bytes 0x80 to 0x9F.
bool is_c1_control(char32_t character) { return character >= 0x80 && character <= 0x9F; }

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
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t end = text.size();
  std::string shown;
  size_t at = 0;
  while (at < end && at < limit) {
    const uint8_t byte = bytes[at];
    if (byte == '\\') {
      shown += "\\\\";
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      append_escaped(shown, byte);
      ++at;
    } else if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++at;
    } else {
      size_t after = at;
      const std::optional<char32_t> character = decode_utf8(bytes, end, after);
      if (character && !is_c1_control(*character)) {
        if (after > limit) break;  // a character is never cut in two
        shown.append(text.substr(at, after - at));
        at = after;
      } else {
        for (; at < after && at < limit; ++at) append_escaped(shown, bytes[at]);
      }
    }
  }
  if (at < end) shown += "...";
  return shown;
}
