/*
 * Describes the current view as keyword and text pairs for a print. print_view_text reads the
 * shared view_state, dialogue_keys, view_stage and selection_progress, and from them builds a
 * description, a list of fields and a key script that replays the dialogue. Real values in the
 * fields and the script go through typed_real, so that typing them again gives the same floats.
 * What the script cannot reproduce is put into words by notes().
 */
#include "start/print_view_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/view_state.h"
#include "control/program_progress.h"
#include "control/setup_dialogue.h"
#include "control/view_description.h"
#include "pc/formatted_input.h"
#include "pc/bios_keys.h"
#include "select/crosshair_state.h"

namespace {

// The key-script name of an extended key pressed alone, from the BIOS key table.
std::string script_name(uint8_t code) {
  for (const BiosKey& key : bios_keys())
    if (key.plain == extended_key(code)) return std::string(key.name);
  return "";
}

// The script gets a backslash and the letter n, two characters, rather than a line break.
std::string quoted_line(const std::string& text) { return "\"" + text + "\\n\""; }

struct Script {
  std::string keys;
  void key(uint8_t code) { add(script_name(code)); }
  void add(const std::string& item) { keys += (keys.empty() ? "" : " ") + item; }
};

// The five typed answers, in the order the dialogue asks them.
struct Answer {
  const char* name;
  float ViewState::*field;
};
// Both the replay script and the view fields walk this table. Its order must stay that of the
// dialogue's questions, or the replayed answers would go to the wrong values.
const Answer answers[] = {
    {"zr", &ViewState::zr}, {"zi", &ViewState::zi}, {"cr", &ViewState::cr}, {"ci", &ViewState::ci},
    {"range", &ViewState::range},
};

// The dialogue's keys and answers for the view in view_state, then F12 and End.
std::string replay_keys(uint8_t palette_key) {
  const ViewState& v = view_state;
  Script script;
  script.key(dialogue_keys.mode);
  script.key(palette_key);
  script.key(dialogue_keys.budget);
  // A typed count follows only the F4 choice; after another budget key the script goes straight on
  // to the plane.
  if (dialogue_keys.budget == key::f4) script.add(quoted_line(std::to_string(v.iterations)));
  script.key(dialogue_keys.plane);
  std::string typed;
  for (const Answer& answer : answers) typed += typed_real(v.*answer.field) + "\\n";
  script.add("\"" + typed + "\"");
  // The print has to come before End, which finishes the replay.
  script.key(print_screen_code);
  script.key(key::end);
  return script.keys;
}

std::string notes(uint8_t palette_key) {
  const ViewState& v = view_state;
  std::string text;
  const auto note = [&text](const std::string& line) { text += (text.empty() ? "" : " ") + line; };
  if (palette_key != 0 && palette_key != dialogue_keys.palette)
    note("The colours came from a palette file, which the keys cannot give: they choose " +
         function_key_name(palette_key) + ", the same colour table with its built-in colours.");
  if (selection_progress.stage == SelectionStage::tracking)
    note("The cross-hair was shown at row " + std::to_string(selection_progress.cross.row) + ", column " +
         std::to_string(selection_progress.cross.col) + "; the keys draw the view without it.");
  // Rows count from 0, so a stored 99 is reported as row 100.
  if (view_stage == ViewStage::drawing)
    note("The picture was printed while row " + std::to_string(v.row + 1) + " of " + std::to_string(v.height) +
         " was drawn; the keys draw it whole.");
  else if (v.row > v.height)
    note("The picture was stopped early; the keys draw it whole.");
  return text;
}

}  // namespace

std::string typed_real(float value) {
  // Comparing the bytes rather than the values tells -0 from 0, which == would treat as equal.
  const auto reads_back = [value](const std::string& text) {
    float back = 0;
    return convert_real(text, back) && std::memcmp(&back, &value, sizeof back) == 0;
  };
  std::string text = real_text(value);
  char digits[160];
  // Tried only when the short form does not read back. Nine significant digits tell any two floats
  // apart, as in 0.100000001 for 0.1f; more are tried in case the program's own conversion rounds
  // differently. The buffer has room for 112 digits with sign, point and exponent.
  for (int precision = 9; !reads_back(text) && precision <= 112; ++precision) {
    std::snprintf(digits, sizeof digits, "%.*g", precision, static_cast<double>(value));
    text = digits;
  }
  return text;
}

namespace {

std::string description() {
  const ViewState& v = view_state;
  // The centre lies in the plane being drawn: zr and zi for Julia, cr and ci for Mandelbrot.
  const bool julia = v.plane == plane_julia;
  return std::string(plane_name(v.plane)) + " view centred on " + real_text(julia ? v.zr : v.cr) + " " +
         real_text(julia ? v.zi : v.ci) + ", range " + real_text(v.range) + ", " + std::to_string(v.iterations) +
         " iterations, " + (fixed_point_in_use() ? "fixed point" : "real arithmetic");
}

// name=value items: the program and every choice and value of the dialogue.
std::string view_fields() {
  const ViewState& v = view_state;
  std::string view = std::string("program=") + program_of_build();
  view += std::string(" arithmetic=") + (fixed_point_in_use() ? "fixed-point" : "real");
  view += " mode=" + std::to_string(v.display_mode) + " palette=" + function_key_name(dialogue_keys.palette);
  view += " iterations=" + std::to_string(v.iterations) + " plane=" + plane_name(v.plane);
  for (const Answer& answer : answers) view += std::string(" ") + answer.name + "=" + typed_real(v.*answer.field);
  return view;
}

}  // namespace

PrintText print_view_text() {
  PrintText text{{"Software", program_of_build()}};
  if (view_stage == ViewStage::dialogue) return text;
  const DisplayMode mode = view_state.display_mode;
  // This may differ from the key in the "cplane view" fields, which keep the dialogue's own
  // choice; the script and the notes use this one.
  const uint8_t palette_key = palette_key_without_file(mode, dialogue_keys.palette);
  text.push_back({"Source", display_mode_name() + " (mode " + std::to_string(mode) + ")"});
  text.push_back({"Description", description()});
  text.push_back({"cplane view", view_fields()});
  if (fixed_point_in_use()) text.push_back({"cplane argument", "1"});
  if (palette_key != 0) text.push_back({"CPLANE_KEYS", replay_keys(palette_key)});
  if (const std::string comment = notes(palette_key); !comment.empty()) text.push_back({"Comment", comment});
  return text;
}
