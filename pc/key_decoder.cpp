#include "pc/key_decoder.h"

#include <charconv>
#include <vector>

namespace {

constexpr uint8_t esc = 27, enter = 13, line_feed = 10;

struct SequenceRow {
  std::string_view after_esc;  // the bytes after ESC
  uint8_t code;                // the extended key code
};

// Escape sequences of xterm, VT220, rxvt and the Linux console, and the PC keys
// they name.
constexpr SequenceRow sequence_table[] = {
    {"OP", 59}, {"OQ", 60}, {"OR", 61}, {"OS", 62},              // F1-F4: xterm, VT100 PF1-PF4
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62},      // F1-F4: rxvt, VT220
    {"[[A", 59}, {"[[B", 60}, {"[[C", 61}, {"[[D", 62},          // F1-F4: Linux console
    {"[[E", 63},                                                  // F5: Linux console
    {"[15~", 63}, {"[17~", 64}, {"[18~", 65},                    // F5-F7
    {"[19~", 66}, {"[20~", 67}, {"[21~", 68},                    // F8-F10
    {"[23~", 133}, {"[24~", 134},                                // F11, F12
    {"[A", 72}, {"[B", 80}, {"[C", 77}, {"[D", 75},              // Up, Down, Right, Left
    {"OA", 72}, {"OB", 80}, {"OC", 77}, {"OD", 75},              // the same in application mode
    {"[F", 79}, {"OF", 79}, {"[4~", 79}, {"[8~", 79},            // End: xterm, VT220, rxvt
    {"[H", 71}, {"OH", 71}, {"[1~", 71}, {"[7~", 71},            // Home: xterm, VT220, rxvt
    {"[5~", 73}, {"[6~", 81},                                    // PgUp, PgDn
    {"[2~", 82}, {"[3~", 83},                                    // Insert, Delete
    {"[Z", 15},                                                  // Shift+Tab
    {"[11^", 94}, {"[12^", 95}, {"[13^", 96}, {"[14^", 97},      // Ctrl+F1-F4: rxvt
    {"[15^", 98}, {"[17^", 99}, {"[18^", 100},                   // Ctrl+F5-F7: rxvt
    {"[19^", 101}, {"[20^", 102}, {"[21^", 103},                 // Ctrl+F8-F10: rxvt
    {"[23^", 137}, {"[24^", 138},                                // Ctrl+F11, Ctrl+F12: rxvt
    {"[7^", 119}, {"[8^", 117}, {"[5^", 132}, {"[6^", 118},      // Ctrl+Home, End, PgUp, PgDn: rxvt
    {"Od", 115}, {"Oc", 116}, {"Oa", 72}, {"Ob", 80},            // Ctrl+Left, Right, Up, Down: rxvt
    {"[d", 75}, {"[c", 77}, {"[a", 72}, {"[b", 80},              // Shift+arrows: rxvt (no DOS codes)
};

struct ModifiedRow {
  uint8_t key, shift, ctrl, alt;  // DOS codes of the key alone and with each modifier; 0: none
};

// The DOS codes of keys held with Shift, Ctrl or Alt.
constexpr ModifiedRow modified_table[] = {
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106},     // F1-F3
    {62, 87, 97, 107}, {63, 88, 98, 108}, {64, 89, 99, 109},     // F4-F6
    {65, 90, 100, 110}, {66, 91, 101, 111}, {67, 92, 102, 112},  // F7-F9
    {68, 93, 103, 113},                                           // F10
    {133, 135, 137, 139}, {134, 136, 138, 140},                  // F11, F12
    {75, 0, 115, 0}, {77, 0, 116, 0},                            // Left, Right
    {79, 0, 117, 0}, {71, 0, 119, 0},                            // End, Home
    {81, 0, 118, 0}, {73, 0, 132, 0},                            // PgDn, PgUp
};

// xterm's modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
constexpr int shift_bit = 1, alt_bit = 2, ctrl_bit = 4;

int lookup(std::string_view after_esc) {
  for (const auto& row : sequence_table) {
    if (row.after_esc == after_esc) return row.code;
  }
  return -1;
}

int with_modifier(int code, int parameter) {
  const int held = parameter - 1;
  if (held <= 0) return code;
  for (const auto& row : modified_table) {
    if (row.key != code) continue;
    if ((held & alt_bit) && row.alt) return row.alt;
    if ((held & ctrl_bit) && row.ctrl) return row.ctrl;
    if ((held & shift_bit) && row.shift) return row.shift;
  }
  return code;
}

int number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

std::vector<std::string_view> split_parameters(std::string_view body) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t semicolon; (semicolon = body.find(';', from)) != std::string_view::npos; from = semicolon + 1) {
    parts.push_back(body.substr(from, semicolon - from));
  }
  parts.push_back(body.substr(from));
  return parts;
}

// A sequence with a modifier: ESC [ 15 ; 5 ~, ESC [ 1 ; 2 P, or ESC O 2 P.
int modified_sequence_code(std::string_view after_esc) {
  const char intro = after_esc.front(), final = after_esc.back();
  const auto params = split_parameters(after_esc.substr(1, after_esc.size() - 2));
  std::string_view key_param;
  int modifier = -1;
  if (params.size() == 2) {
    key_param = params[0];
    modifier = number(params[1]);
  } else if (params.size() == 1 && intro == 'O') {
    modifier = number(params[0]);
  }
  if (modifier < 1) return -1;
  int code = -1;
  if (final == '~') {
    code = lookup(std::string("[") + std::string(key_param) + "~");
  } else if (key_param.empty() || key_param == "1") {
    code = lookup(std::string("O") + final);
    if (code < 0) code = lookup(std::string("[") + final);
  }
  return code < 0 ? -1 : with_modifier(code, modifier);
}

bool is_parameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
constexpr size_t longest_sequence = 16;

}  // namespace

int extended_code_of_sequence(std::string_view after_esc) {
  if (after_esc.size() < 2) return -1;
  const int code = lookup(after_esc);
  return code >= 0 ? code : modified_sequence_code(after_esc);
}

void KeyDecoder::feed(std::string_view bytes, std::deque<KeyWord>& out) {
  for (char c : bytes) feed(static_cast<uint8_t>(c), out);
}

void KeyDecoder::feed(uint8_t byte, std::deque<KeyWord>& out) {
  if (held_.empty()) {
    const bool lf_after_cr = byte == line_feed && after_cr_;
    after_cr_ = byte == enter;
    if (lf_after_cr) return;
    if (byte == 0 || byte == esc) {
      held_.push_back(static_cast<char>(byte));
    } else {
      out.push_back(byte == line_feed ? enter : byte);
    }
    return;
  }
  if (held_[0] == 0) {
    out.push_back(extended_key(byte));
    held_.clear();
    return;
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      held_.push_back(static_cast<char>(byte));
      return;
    }
    out.push_back(esc);
    held_.clear();
    feed(byte, out);
    return;
  }
  const bool linux_console = held_ == "\x1b[[";
  if (held_ == "\x1b[" && byte == '[') {
    held_.push_back('[');
  } else if (is_final(byte)) {
    held_.push_back(static_cast<char>(byte));
    finish_sequence(out);
  } else if (!linux_console && (is_parameter(byte) || is_intermediate(byte)) && held_.size() < longest_sequence) {
    held_.push_back(static_cast<char>(byte));
  } else {
    deliver_as_typed(out);
    feed(byte, out);
  }
}

void KeyDecoder::flush(std::deque<KeyWord>& out) {
  if (held_.empty()) return;
  if (held_ == "\x1b") {
    out.push_back(esc);
    held_.clear();
    return;
  }
  deliver_as_typed(out);
}

void KeyDecoder::finish_sequence(std::deque<KeyWord>& out) {
  const int code = extended_code_of_sequence(std::string_view(held_).substr(1));
  if (code >= 0) out.push_back(extended_key(static_cast<uint8_t>(code)));
  held_.clear();
}

void KeyDecoder::deliver_as_typed(std::deque<KeyWord>& out) {
  for (char c : held_) out.push_back(static_cast<uint8_t>(c));
  held_.clear();
}
