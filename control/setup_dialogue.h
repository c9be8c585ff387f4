// The setup dialogue: five text screens, run once before the first view, that
// fill view_state with the display mode (and its size and cross-hair mask), the
// colour choice, the iteration budget, the plane and the view parameters.
#pragma once

// Each menu waits for one of its own keys and ignores every other key; the
// numbers are typed, and an answer that is not a number leaves its field as it was.
void run_setup_dialogue();
