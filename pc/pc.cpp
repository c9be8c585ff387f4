/*
 * Ties the adapters, console and keyboard to one presentation and keeps the pointer to the
 * installed PC. The keyboard calls back here to refresh the display, print the screen or turn
 * clicks into keys. Messages go to the presentation, to standard error or to both, depending on
 * who holds the terminal.
 */
#include "pc/pc.h"

#include <cstdio>

#include "pc/monitor_frame.h"
#include "pc/phosphor.h"
#include "pc/user_message.h"

Pc* pc_detail::installed = nullptr;

namespace {
Pc*& the_pc = pc_detail::installed;
}

// The console and keyboard bind to the presentation object before its pointer is moved into the
// member; the move leaves the object where it is. The callbacks capture this, so the PC must stay
// at one address.
Pc::Pc(std::unique_ptr<Presentation> presentation, PcSettings settings)
    : console(*presentation),
      keyboard(*presentation, {.show = [this](bool urgent) { show(urgent); },
                               .print_screen = [this] { print_screen(); },
                               .click = [this](const PointerClick& click, std::deque<KeyWord>& keys) {
                                 if (hooks_.pointer) hooks_.pointer(click, keys);
                               }}),
      formatted_input(keyboard, console),
      presentation_(std::move(presentation)), settings_(std::move(settings)) {}

Pc::~Pc() {
  // Destroying a PC that is not the installed one leaves the installed one in place.
  if (the_pc == this) the_pc = nullptr;
}

Presentation& Pc::presentation() { return *presentation_; }
const Presentation& Pc::presentation() const { return *presentation_; }

void Pc::print_screen() {
  MonitorFrame frame;
  capture_frame(monitor_, white_phosphor, frame);
  PngTextPairs text;
  // The text pairs belong to graphics prints, so the hook is not asked for a text screen.
  if (hooks_.print_text && frame.shown != Shown::text) text = hooks_.print_text();
  const PrintOutcome outcome = printer_.print(frame, &text);
  const std::string path = shown_in_message(outcome.path.string());
  if (!outcome.written) {
    report("cannot write screen print " + path + ": " + outcome.reason);
    return;
  }
  ++screen_prints_;
  last_screen_print_ = outcome.path;
  presentation_->print_written(outcome.path.string());
  tell("screen print written to " + path);
}

void Pc::show(bool urgent) {
  update_status();
  presentation_->refresh(monitor_, urgent);
}

void Pc::update_status() {
  if (!hooks_.status) return;
  std::string status = hooks_.status();
  if (!last_screen_print_.empty()) status += " · last print " + last_screen_print_.filename().string();
  // This runs at each key poll, so an unchanged line is not sent again.
  if (status == status_shown_) return;
  status_shown_ = std::move(status);
  presentation_->show_status(status_shown_);
}

void Pc::report(std::string_view text) {
  const std::string line = message_line(text);
  if (presentation_->holds_standard_error()) {
    // Held lines stay queued until write_held_messages is called, which should happen once
    // standard error is free again.
    held_messages_.push_back(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  presentation_->show_message(line);
}

void Pc::tell(std::string_view text) {
  const std::string line = message_line(text);
  // Unlike report, this uses one channel only, so the user does not get the notice twice.
  if (presentation_->shows_messages()) {
    presentation_->show_message(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void Pc::write_held_messages() {
  for (const std::string& line : held_messages_) std::fprintf(stderr, "%s\n", line.c_str());
  held_messages_.clear();
}

void install_pc(Pc* pc) { the_pc = pc; }

bool pc_installed() { return the_pc != nullptr; }
