// Headless sessions for the program's tests: program state at its start values,
// display_memory at the session's Hercules memory, and keys and clicks from a
// script in the CPLANE_KEYS notation with click items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/view_state.h"
#include "control/program_state.h"
#include "pc/headless/headless_session.h"
#include "start/program_hooks.h"

inline HeadlessSession program_session(std::string_view script = "") {
  reset_program_state();
  HeadlessSession session = HeadlessSession::from_key_names(script);
  view_state.display_memory = session.pc().hercules.memory();
  return session;
}

// The same with the program's hooks lent to the PC as the start-up lends them:
// status lines for titles, the keys a click stands for, the text of a print.
inline HeadlessSession hooked_program_session(std::string_view script = "") {
  HeadlessSession session = program_session(script);
  session.pc().set_hooks(program_hooks());
  return session;
}

// The screens of a transcript: the text written after each clear, in order
// (element 0 is whatever came before the first clear).
inline std::vector<std::string> transcript_screens(const std::string& transcript) {
  std::vector<std::string> screens(1);
  for (char c : transcript) {
    if (c == '\f')
      screens.emplace_back();
    else
      screens.back().push_back(c);
  }
  return screens;
}

// What the monitor shows, to compare two runs: the graphics frame and the
// colours shown for its indices, or the whole Hercules memory.
struct ShownFrame {
  std::vector<uint8_t> pixels;
  std::vector<Rgb> colours;
  friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
};
inline ShownFrame shown_frame(const Pc& pc) {
  ShownFrame frame;
  if (pc.shown() == Shown::hercules) {
    frame.pixels.assign(pc.hercules.memory(), pc.hercules.memory() + 65536);
    return frame;
  }
  const VideoAdapter& video = pc.video;
  frame.pixels.assign(video.pixels(), video.pixels() + video.width() * video.height());
  for (int i = 0; i < 16; ++i) frame.colours.push_back(video.shown_colour(i));
  return frame;
}
