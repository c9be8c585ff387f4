/*
 * Reads the written key notation into items, and plays scripts back as key sources. The parser
 * walks the text once with a single position and throws KeyScriptError at the first mistake. One
 * source releases parsed items, a key per wait unless they are typed ahead; the other pulls raw
 * bytes from a reader function and decodes them as it needs keys. Quoted text passes through the
 * same KeyDecoder as raw bytes, so both spell Enter or an extended key alike.
 */
#include "pc/key_script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "pc/bios_keys.h"
#include "pc/user_message.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The escapes of quoted text.
struct EscapeRow {
  char letter;
  char byte;
};
// These give bytes, not keys; the decoder turns them into keys afterwards, so \n ends up as Enter
// and \0 with the next character as one extended key.
constexpr EscapeRow escapes[] = {
    {'n', '\n'}, {'r', '\r'}, {'t', '\t'}, {'\\', '\\'}, {'"', '"'}, {'e', '\x1b'}, {'0', '\0'},
};

class Parser {
 public:
  Parser(std::string_view text, ClickItems clicks) : text_(text), clicks_(clicks) {}

  std::vector<ScriptItem> items() {
    std::vector<ScriptItem> items;
    for (skip_blanks(); at_ < text_.size(); skip_blanks()) items.push_back(item());
    return items;
  }

 private:
  ScriptItem item() {
    ScriptItem result;
    const size_t start = at_;
    const size_t end = word_end();
    // A plus sign standing alone is the key itself. Only with more of the word behind it does it
    // mark typing ahead, so "++" is a typed-ahead plus.
    if (text_[at_] == '+' && end - at_ > 1) {
      result.typed_ahead = true;
      ++at_;
    }
    if (text_[at_] == '"') {
      result.keys = quoted();
    } else if (clicks_ == ClickItems::accepted && is_click(word())) {
      clicked(result, start);
    } else {
      result.keys = {named(start)};
    }
    // Names and clicks use up their whole word, but quoted text stops at its closing quote, so
    // "ab"c is refused here.
    if (at_ < text_.size() && !is_blank(text_[at_])) fail(at_, "expected a blank between items");
    return result;
  }

  KeyWord named(size_t item_start) {
    const std::string_view name = word();
    at_ += name.size();
    return key_named(name, item_start);
  }
  KeyWord key_named(std::string_view name, size_t item_start) {
    // A single character stands for itself and is never looked up. The cast keeps bytes above 127
    // from turning negative.
    if (name.size() == 1) return static_cast<uint8_t>(name[0]);
    if (const auto key = bios_code_named(name)) return *key;
    fail(item_start, "unknown key name \"" + shown_in_message(name) + "\"");
  }

  // "click:X,Y", "take:X,Y", "wheelup:X,Y" or "wheeldown:X,Y", after "KEY&"
  // when a key goes with it.
  static std::string_view click_part(std::string_view word) {
    const size_t amp = word.find('&');
    // An ampersand at the very start separates nothing, so the word stays whole and "&" can still
    // be typed as a key.
    return amp == std::string_view::npos || amp == 0 ? word : word.substr(amp + 1);
  }
  static bool is_click(std::string_view word) {
    const std::string_view click = click_part(word);
    return click.starts_with("click:") || click.starts_with("take:") || click.starts_with("wheelup:") ||
           click.starts_with("wheeldown:");
  }
  void clicked(ScriptItem& result, size_t item_start) {
    const std::string_view whole = word();
    std::string_view click = click_part(whole);
    // The key name is what precedes the ampersand: "F7&click:5,7" has 12 characters and its click
    // part 9, which leaves 12 - 9 - 1 = 2 for "F7".
    if (click.size() < whole.size())
      result.keys = {key_named(whole.substr(0, whole.size() - click.size() - 1), item_start)};
    PointerClick& at = result.click.emplace();
    at.take = click.starts_with("take:");
    if (click.starts_with("wheelup:")) at.wheel = WheelStep::up;
    if (click.starts_with("wheeldown:")) at.wheel = WheelStep::down;
    click.remove_prefix(click.find(':') + 1);
    const size_t comma = click.find(',');
    if (comma == std::string_view::npos || !whole_number(click.substr(0, comma), at.x) ||
        !whole_number(click.substr(comma + 1), at.y))
      fail(item_start, "a click is click:X,Y, take:X,Y, wheelup:X,Y or wheeldown:X,Y");
    at_ += whole.size();
  }
  static bool whole_number(std::string_view digits, int& value) {
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The number must fill the whole text, so "5x", an empty coordinate and the "2,3" left from
    // "1,2,3" all fail, as does a value too large for int. A minus sign is accepted.
    return error == std::errc{} && stop == end;
  }

  std::vector<KeyWord> quoted() {
    const size_t open = at_++;
    std::string bytes;
    while (true) {
      if (at_ >= text_.size()) fail(open, "quoted text is not closed");
      const char c = text_[at_++];
      if (c == '"') break;
      bytes.push_back(c == '\\' ? escaped() : c);
    }
    std::deque<KeyWord> keys;
    // Each quoted text has its own decoder, flushed at the end, so an unfinished sequence never
    // reaches into the next item: "\e" alone gives Esc.
    KeyDecoder decoder;
    decoder.feed(bytes, keys);
    decoder.flush(keys);
    return {keys.begin(), keys.end()};
  }

  char escaped() {
    // The caller has already stepped past the backslash; errors point back at it.
    const size_t backslash = at_ - 1;
    if (at_ >= text_.size()) fail(backslash, "unfinished escape");
    const char letter = text_[at_++];
    for (const auto& row : escapes) {
      if (row.letter == letter) return row.byte;
    }
    if (letter == 'x') {
      // A digit missing at the end of the text counts as -1, like a wrong character, so one check
      // covers both. \x1b gives 1 * 16 + 11 = 27.
      const int high = at_ < text_.size() ? hex_digit(text_[at_]) : -1;
      const int low = at_ + 1 < text_.size() ? hex_digit(text_[at_ + 1]) : -1;
      if (high < 0 || low < 0) fail(backslash, "\\x needs two hex digits");
      at_ += 2;
      return static_cast<char>(high * 16 + low);
    }
    fail(backslash, "unknown escape \\" + shown_in_message(std::string_view(&letter, 1)));
  }

  // Looks ahead without moving the position; callers advance it once they accept the word.
  std::string_view word() const { return text_.substr(at_, word_end() - at_); }
  size_t word_end() const {
    size_t end = at_;
    while (end < text_.size() && !is_blank(text_[end])) ++end;
    return end;
  }
  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }
  [[noreturn]] void fail(size_t where, const std::string& what) { throw KeyScriptError(where + 1, what); }

  std::string_view text_;
  ClickItems clicks_;
  size_t at_ = 0;
};

}  // namespace

KeyScriptError::KeyScriptError(size_t at, const std::string& what)
    : std::runtime_error("CPLANE_KEYS, character " + std::to_string(at) + ": " + what), position(at) {}

std::vector<ScriptItem> parse_key_names(std::string_view notation, ClickItems clicks) {
  return Parser(notation, clicks).items();
}

NamedKeyScript::NamedKeyScript(std::vector<ScriptItem> items) : items_(std::move(items)) {}

// Ordinary items give one key per wait, a click with the item's last key (a
// click alone at a wait of its own). A typed-ahead item enters whole, at any
// call, once every key before it has been read (the buffer is empty).
bool NamedKeyScript::fetch(std::deque<KeyWord>& keys, bool wait) {
  while (item_ < items_.size() && items_[item_].keys.empty() && !items_[item_].click) ++item_;
  // Items with neither keys nor a click, such as "", were stepped over above, so trailing ones do
  // not pass for more input.
  if (item_ >= items_.size()) return false;
  const ScriptItem& item = items_[item_];
  if (item.typed_ahead) {
    if (keys.empty()) {
      keys.insert(keys.end(), item.keys.begin(), item.keys.end());
      if (item.click) clicks_.push_back(*item.click);
      ++item_;
    }
    // Also reached while unread keys hold the item back; true then means that the script has more
    // to give.
    return true;
  }
  if (!wait) return true;
  // For "ab" the first wait gives a and the second b, which completes the item and resets the
  // index. An item with only a click has no keys, so it completes at its first wait.
  if (key_ < item.keys.size()) keys.push_back(item.keys[key_++]);
  if (key_ == item.keys.size()) {
    if (item.click) clicks_.push_back(*item.click);
    key_ = 0;
    ++item_;
  }
  return true;
}

void NamedKeyScript::fetch_clicks(std::vector<PointerClick>& clicks) {
  clicks.insert(clicks.end(), clicks_.begin(), clicks_.end());
  clicks_.clear();
}

ByteKeyScript::ByteKeyScript(ReadBytes read_bytes) : read_bytes_(std::move(read_bytes)) {}

std::unique_ptr<ByteKeyScript> ByteKeyScript::from_fd(int fd) {
  return std::make_unique<ByteKeyScript>([fd](char* buffer, size_t size) -> size_t {
    while (true) {
      const ssize_t got = ::read(fd, buffer, size);
      if (got >= 0) return static_cast<size_t>(got);
      // A read interrupted by a signal is tried again; other errors look like the end of input.
      if (errno != EINTR) return 0;
    }
  });
}

std::unique_ptr<ByteKeyScript> ByteKeyScript::from_string(std::string bytes) {
  return std::make_unique<ByteKeyScript>([bytes = std::move(bytes), at = size_t{0}](char* buffer,
                                                                                  size_t size) mutable {
    // Once everything is copied this is 0, which fetch() takes as the end.
    const size_t n = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, buffer);
    at += n;
    return n;
  });
}

// Reads only while no decoded key is at hand, and hands over one key per wait.
bool ByteKeyScript::fetch(std::deque<KeyWord>& keys, bool wait) {
  // Reading could block, so a call that does not wait only tells whether more may come. It can
  // return true although the next waiting call finds the input ended.
  if (!wait) return !ended_ || !decoded_.empty();
  char chunk[4096];
  // A chunk may decode to no key at all, for instance half an escape sequence, so reading goes on
  // until there is a key or the input ends.
  while (decoded_.empty() && !ended_) {
    const size_t got = read_bytes_(chunk, sizeof chunk);
    if (got == 0) {
      ended_ = true;
      // No more bytes can complete a held sequence, so a last lone ESC is delivered as Esc here.
      decoder_.flush(decoded_);
    } else {
      decoder_.feed(std::string_view(chunk, got), decoded_);
    }
  }
  if (decoded_.empty()) return false;
  keys.push_back(decoded_.front());
  decoded_.pop_front();
  return true;
}
