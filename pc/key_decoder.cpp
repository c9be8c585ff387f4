/*
 * Decodes a byte stream one byte at a time, with held_ as the state: empty between keys, otherwise
 * the bytes of an unfinished prefix or sequence. A byte either completes what is held, extends it,
 * or breaks it off, in which case the held bytes go out and the byte is fed again from the empty
 * state. A completed sequence is split into introducer, parameters and final byte, looked up in
 * the tables, and turned into an extended key through the BIOS table. The caller must flush when
 * input pauses, since a lone ESC cannot be told from the start of a sequence.
 */
#include "pc/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "pc/bios_keys.h"

namespace {

constexpr uint8_t esc = 27, enter = 13, line_feed = 10, backspace = 8;

// Sequences ESC intro final, and the key (and modifiers) each names.
struct LetterRow {
  char intro, final;
  PcKey key;
  HeldModifiers held = 0;
};
constexpr LetterRow letter_sequences[] = {
    {'O', 'P', PcKey::f1},    {'O', 'Q', PcKey::f2},   {'O', 'R', PcKey::f3},    {'O', 'S', PcKey::f4},  // xterm, VT100 PF1-4
    {'[', 'A', PcKey::up},    {'[', 'B', PcKey::down}, {'[', 'C', PcKey::right}, {'[', 'D', PcKey::left},  // arrows
    {'O', 'A', PcKey::up},    {'O', 'B', PcKey::down}, {'O', 'C', PcKey::right}, {'O', 'D', PcKey::left},  // application mode
    {'[', 'F', PcKey::end},   {'O', 'F', PcKey::end},  {'[', 'H', PcKey::home},  {'O', 'H', PcKey::home},  // xterm End, Home
    {'[', 'Z', PcKey::tab, held_shift},                                                                   // back tab
    {'O', 'a', PcKey::up, held_ctrl},    {'O', 'b', PcKey::down, held_ctrl},                              // rxvt Ctrl+arrows
    {'O', 'c', PcKey::right, held_ctrl}, {'O', 'd', PcKey::left, held_ctrl},
    {'[', 'a', PcKey::up, held_shift},    {'[', 'b', PcKey::down, held_shift},                            // rxvt Shift+arrows
    {'[', 'c', PcKey::right, held_shift}, {'[', 'd', PcKey::left, held_shift},
};

// ESC [ [ letter: the Linux console's F1-F5.
struct LinuxConsoleRow {
  char final;
  PcKey key;
};
constexpr LinuxConsoleRow linux_console_sequences[] = {
    {'A', PcKey::f1}, {'B', PcKey::f2}, {'C', PcKey::f3}, {'D', PcKey::f4}, {'E', PcKey::f5},
};

// ESC [ number ~ of VT220, xterm and rxvt.
struct TildeRow {
  int number;
  PcKey key;
};
constexpr TildeRow tilde_sequences[] = {
    {1, PcKey::home},     {7, PcKey::home},       // VT220, rxvt
    {4, PcKey::end},      {8, PcKey::end},        // VT220, rxvt
    {2, PcKey::insert},   {3, PcKey::del},        //
    {5, PcKey::page_up},  {6, PcKey::page_down},  //
    {11, PcKey::f1},      {12, PcKey::f2},        // rxvt, VT220
    {13, PcKey::f3},      {14, PcKey::f4},        //
    {15, PcKey::f5},      {17, PcKey::f6},        //
    {18, PcKey::f7},      {19, PcKey::f8},        //
    {20, PcKey::f9},      {21, PcKey::f10},       //
    {23, PcKey::f11},     {24, PcKey::f12},       //
};

// rxvt ends a modified ESC [ number sequence with another byte than ~.
struct TildeFinalRow {
  char final;
  HeldModifiers held;
};
constexpr TildeFinalRow tilde_finals[] = {
    {'~', 0},                        // no modifier (or xterm's parameter)
    {'$', held_shift},               // rxvt Shift
    {'^', held_ctrl},                // rxvt Ctrl
    {'@', held_ctrl | held_shift},   // rxvt Ctrl+Shift
};

// xterm's modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); Meta is
// no PC key.
HeldModifiers xterm_modifiers(int parameter) {
  // Parameter 6 gives bits 5, which is Shift and Ctrl. Callers reject parameters below 1, so bits
  // is not negative.
  const int bits = parameter - 1;
  return static_cast<HeldModifiers>((bits & 1 ? held_shift : 0) | (bits & 2 ? held_alt : 0) |
                                    (bits & 4 ? held_ctrl : 0));
}

std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits an int: "", "15x" and an overflowing value give
  // nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Named {
  PcKey key;
  HeldModifiers held;
};

std::optional<Named> linux_console_key(char final) {
  for (const auto& row : linux_console_sequences) {
    if (row.final == final) return Named{row.key, 0};
  }
  return std::nullopt;
}

// The key of a letter sequence; with intro 0, of either intro, unmodified rows only.
std::optional<Named> letter_key(char intro, char final) {
  for (const auto& row : letter_sequences) {
    if (row.final != final) continue;
    // Rows with a modifier of their own are passed over for intro 0, because there the modifier
    // comes from the parameter. ESC [ 1 ; 5 P finds F1 this way although its row is listed under
    // O.
    if (intro == 0 ? row.held == 0 : row.intro == intro) return Named{row.key, row.held};
  }
  return std::nullopt;
}

std::optional<Named> tilde_key(std::string_view number_text, char final) {
  const auto n = number(number_text);
  if (!n) return std::nullopt;
  for (const auto& f : tilde_finals) {
    if (f.final != final) continue;
    for (const auto& row : tilde_sequences) {
      if (row.number == *n) return Named{row.key, f.held};
    }
  }
  return std::nullopt;
}

// The key a sequence names (the bytes after ESC: intro, parameters, final).
// Modified forms: xterm's ESC [ 15 ; 5 ~, ESC [ 1 ; 5 A and ESC O 5 P; rxvt's
// ESC [ 15 ^.
std::optional<Named> sequence_key(std::string_view after_esc) {
  // The text must have at least two bytes, or the length of body below would wrap around;
  // extended_code_of_sequence checks this.
  const char intro = after_esc.front(), final = after_esc.back();
  const std::string_view body = after_esc.substr(1, after_esc.size() - 2);
  if (intro == '[' && body == "[") return linux_console_key(final);
  const size_t semicolon = body.find(';');
  // Without a semicolon the position is npos, and substr then gives the whole body.
  const std::string_view key_param = body.substr(0, semicolon);
  HeldModifiers held = 0;
  if (semicolon != std::string_view::npos) {
    const auto modifier = number(body.substr(semicolon + 1));
    if (!modifier || *modifier < 1) return std::nullopt;
    held = xterm_modifiers(*modifier);
  }
  std::optional<Named> named;
  // The order of these cases matters. "[15;5~" looks up number 15 and adds Ctrl; "[1;5A" has a
  // semicolon but no ~, so it falls to the letter lookup; "[15^" has no semicolon and takes Ctrl
  // from its final byte.
  if (intro == '[' && !key_param.empty() && (semicolon == std::string_view::npos || final == '~')) {
    named = tilde_key(key_param, final);
  } else if (semicolon != std::string_view::npos) {
    if (key_param.empty() || key_param == "1") named = letter_key(0, final);
  } else if (intro == 'O' && !key_param.empty()) {
    const auto modifier = number(key_param);  // old xterm: ESC O 5 P
    if (!modifier || *modifier < 1) return std::nullopt;
    held = xterm_modifiers(*modifier);
    named = letter_key(0, final);
  } else if (key_param.empty()) {
    named = letter_key(intro, final);
  }
  // Modifiers from the final byte or table row are joined with those of the parameter, not
  // replaced by them.
  if (named) named->held |= held;
  return named;
}

bool is_parameter(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr size_t longest_sequence = 16;

}  // namespace

int extended_code_of_sequence(std::string_view after_esc) {
  if (after_esc.size() < 2) return -1;
  const auto named = sequence_key(after_esc);
  if (!named) return -1;
  const KeyWord word = bios_code(named->key, named->held);
  // A word with a nonzero low byte is not an extended key, so such a sequence counts as naming
  // none.
  if (word == 0 || (word & 0xFF) != 0) return -1;
  return extended_code(word);
}

KeyDecoder::KeyDecoder(std::string backspace_bytes) : backspace_bytes_(std::move(backspace_bytes)) {}

void KeyDecoder::feed(std::string_view bytes, std::deque<KeyWord>& out) {
  for (char c : bytes) feed(static_cast<uint8_t>(c), out);
}

void KeyDecoder::feed(uint8_t byte, std::deque<KeyWord>& out) {
  if (held_.empty()) {
    // Only the LF directly after a CR is swallowed: CR LF LF gives two Enters, one from the CR and
    // one from the second LF.
    const bool lf_after_cr = byte == line_feed && after_cr_;
    after_cr_ = byte == enter;
    if (lf_after_cr) return;
    if (byte == 0 || byte == esc) {
      held_.push_back(static_cast<char>(byte));
    } else if (backspace_bytes_.find(static_cast<char>(byte)) != std::string::npos) {
      out.push_back(backspace);
    } else {
      out.push_back(byte == line_feed ? enter : byte);
    }
    return;
  }
  if (held_[0] == 0) {
    // Whatever follows a 0 is taken as a code, even ESC or CR, so this test must come before those
    // for sequences.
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
    // held_ must be empty before the byte is fed again, so that it can start something new: ESC
    // ESC [ A gives Esc, then the Up key.
    held_.clear();
    feed(byte, out);
    return;
  }
  const bool linux_console = held_ == "\x1b[[";
  // rxvt's Shift form ESC [ number $ ends at the $, elsewhere an intermediate byte.
  const bool rxvt_shift_final = byte == '$' && held_[1] == '[' && held_.size() > 2 &&
                                std::all_of(held_.begin() + 2, held_.end(), is_digit);
  // "[" is itself in the range of final bytes, so this test has to come first; otherwise ESC [ [ A
  // would end at the second "[".
  if (held_ == "\x1b[" && byte == '[') {
    held_.push_back('[');
  } else if (is_final(byte) || rxvt_shift_final) {
    held_.push_back(static_cast<char>(byte));
    finish_sequence(out);
  } else if (!linux_console && (is_parameter(byte) || is_intermediate(byte)) && held_.size() < longest_sequence) {
    held_.push_back(static_cast<char>(byte));
  } else {
    // With ESC [ 1 held, a new ESC sends out Esc, "[" and "1", then begins a sequence of its own.
    deliver_as_typed(out);
    feed(byte, out);
  }
}

void KeyDecoder::flush(std::deque<KeyWord>& out) {
  // after_cr_ outlives a flush, so an LF that arrives after a pause still belongs to the CR before
  // it.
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
  // A code of -1 adds no key; the sequence is dropped whole.
  if (code >= 0) out.push_back(extended_key(static_cast<uint8_t>(code)));
  held_.clear();
}

void KeyDecoder::deliver_as_typed(std::deque<KeyWord>& out) {
  for (char c : held_) out.push_back(static_cast<uint8_t>(c));
  held_.clear();
}
