// A presentation shows the emulated PC to the user and is its keyboard:
// headless (keys from a script), the terminal, the window, or the page.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_word.h"
#include "pc/pointer_click.h"

class Monitor;

// Thrown by a presentation that cannot start because of a setting the user made
// (CPLANE_FONT naming no font): the message names the setting and the values it
// takes, and the user hears of it even when another presentation takes over.
struct UnusableSetting : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Presentation {
 public:
  virtual ~Presentation() = default;

  // Adds the keys typed since the last call to `keys`. With `wait`, blocks until at
  // least one key has been added and returns false only when no key can ever come
  // (the end of a key script or of the terminal's input). Without `wait` it never
  // blocks; a key script adds nothing then, except keys it marks as typed ahead.
  // A window that the user closed throws ProgramExit{0} instead, as End ends the
  // program.
  virtual bool fetch_keys(std::deque<KeyWord>& keys, bool wait) = 0;

  // Moves the clicks on the picture since the last call into `clicks`, in the
  // order they came; called right after fetch_keys.
  virtual void fetch_clicks(std::vector<PointerClick>& clicks) { (void)clicks; }
  // The one-line state of the program for a title (see PcHooks::status), given
  // whenever it changes.
  virtual void show_status(std::string_view status) { (void)status; }

  // The console's output, as it is written (texts and echoed input).
  virtual void text_written(std::string_view text) { (void)text; }
  // The text screen was cleared.
  virtual void screen_cleared() {}

  // Called often (at least once per drawn row, once per key wait, after every
  // cross-hair change): show what changed on the monitor. `urgent` asks for it to
  // appear now; otherwise the presentation may wait (throttle) to keep drawing fast.
  // The monitor outlives the presentation's use of it.
  virtual void refresh(const Monitor& monitor, bool urgent) { (void)monitor, (void)urgent; }

  // A message for the user (one line, already beginning with the program's name),
  // shown where the user is looking, outside the emulated screen: a title, a
  // spare row, a line over the window. It also goes to standard error, from Pc.
  virtual void show_message(std::string_view line) { (void)line; }
  // True when show_message puts the line where the user sees it. A message that
  // is no error (where a screen print went) then goes there only; without such a
  // place (the headless presentation) it goes to standard error.
  virtual bool shows_messages() const { return false; }
  // True while standard error would write into what this presentation shows (the
  // terminal it has in raw mode): messages then wait until it is restored.
  virtual bool holds_standard_error() const { return false; }

  // Called before the program opens the named file `name` (a palette file): a
  // presentation that brings files in from the user (the page's file picker)
  // may put it there now, as long as the user takes.
  virtual void bring_file(const std::string& name) { (void)name; }
  // A screen print was written to `file`: a presentation that hands files to
  // the user (the page's download) takes it from there.
  virtual void print_written(const std::string& file) { (void)file; }

  // Puts the user's terminal or window back as it was found, and writes what it
  // still holds. Idempotent. The program's signal policy restores the terminal
  // on signals.
  virtual void restore() {}

  // Why output this presentation writes for the user could not all be written
  // (the system's reason), or "" when it could.
  virtual std::string lost_output() const { return {}; }
};
