// Key scripts: the keyboard of the headless PC. Keys are typed on demand: a
// script hands over one key each time the program waits for a key, so a poll
// during drawing (key_waiting) sees nothing, except keys marked as typed ahead.
//
// CPLANE_KEYS notation: items separated by blanks (spaces, tabs, line breaks).
//   F1 .. F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
//   Esc, Enter, Tab, Space, Backspace      a key by name (any letter case), as the
//                                          BIOS delivers it; Shift+, Ctrl+ and Alt+
//                                          before the name hold those keys (Ctrl+Up)
//   "text"                                 the keys of the text, byte by byte as on
//                                          standard input; escapes \n (Enter) \r \t
//                                          \\ \" \e (ESC) \0 (NUL) \xNN (two hex digits)
//   c                                      a single character is that key ("+" too)
//   +item                                  typed ahead: the item enters the key
//                                          buffer as soon as the program has read
//                                          every key before it, as if pressed while
//                                          the program was busy (e.g. +S stops a
//                                          picture being drawn)
// Example: CPLANE_KEYS='F7 F2 F2 F1 "0\n0\n-0.5\n0\n3\n" End'
//
// Test scripts (ClickItems::accepted, never CPLANE_KEYS) may also hold clicks on
// the picture, at a pixel of the monitor's frame (see PointerClick):
//   click:X,Y                              a click, handed over at a wait
//   take:X,Y                               the second click of a double click
//   wheelup:X,Y  wheeldown:X,Y             a step of the mouse wheel there
//   KEY&click:X,Y  KEY&take:X,Y            the key named and then the click, at one wait
//   +click:X,Y ...                         typed ahead, as above
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_decoder.h"
#include "pc/key_word.h"
#include "pc/pointer_click.h"

struct ScriptItem {
  std::vector<KeyWord> keys;
  bool typed_ahead = false;
  std::optional<PointerClick> click = std::nullopt;  // reported with the item's last key (test scripts only)
  friend bool operator==(const ScriptItem&, const ScriptItem&) = default;
};

// A syntax error in a CPLANE_KEYS script; position counts characters from 1.
struct KeyScriptError : std::runtime_error {
  KeyScriptError(size_t position, const std::string& what);
  size_t position;
};

enum class ClickItems { refused, accepted };

// Parses the CPLANE_KEYS notation, with click items only where accepted;
// throws KeyScriptError.
std::vector<ScriptItem> parse_key_names(std::string_view notation, ClickItems clicks = ClickItems::refused);

// A source of typed keys (and, for test scripts, clicks) with the contract of
// Presentation::fetch_keys and fetch_clicks.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual bool fetch(std::deque<KeyWord>& keys, bool wait) = 0;
  virtual void fetch_clicks(std::vector<PointerClick>& clicks) { (void)clicks; }
};

// The keys of a parsed CPLANE_KEYS script.
class NamedKeyScript : public KeySource {
 public:
  explicit NamedKeyScript(std::vector<ScriptItem> items);
  bool fetch(std::deque<KeyWord>& keys, bool wait) override;
  void fetch_clicks(std::vector<PointerClick>& clicks) override;

 private:
  std::vector<ScriptItem> items_;
  std::vector<PointerClick> clicks_;  // handed over, not yet fetched
  size_t item_ = 0;  // next item
  size_t key_ = 0;   // next key within it
};

// Key bytes read on demand from a byte stream (standard input, or a string in
// tests) through the KeyDecoder. read_bytes blocks until it returns some bytes,
// or 0 at the end of input.
class ByteKeyScript : public KeySource {
 public:
  using ReadBytes = std::function<size_t(char* buffer, size_t size)>;
  explicit ByteKeyScript(ReadBytes read_bytes);
  static std::unique_ptr<ByteKeyScript> from_fd(int fd);
  static std::unique_ptr<ByteKeyScript> from_string(std::string bytes);
  bool fetch(std::deque<KeyWord>& keys, bool wait) override;

 private:
  ReadBytes read_bytes_;
  KeyDecoder decoder_;
  std::deque<KeyWord> decoded_;
  bool ended_ = false;
};
