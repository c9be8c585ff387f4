// Where the run stands, kept where a readout can see it: the stage of the view
// loop, and the keys the setup dialogue's choices were made with.
#pragma once

#include <cstdint>

enum class ViewStage : uint8_t {
  dialogue,  // the setup dialogue (also before it starts)
  drawing,   // render_view is drawing; view_state.row is the row being drawn
  waiting    // the picture is shown and the view loop waits for a key (or runs a selection)
};
extern ViewStage view_stage;

// The function keys pressed on the dialogue's menus (0 until chosen).
struct DialogueKeys {
  uint8_t mode = 0;
  uint8_t palette = 0;
  uint8_t budget = 0;  // the key chosen on the resolution screen (F4: the budget was typed)
  uint8_t plane = 0;
};
extern DialogueKeys dialogue_keys;
