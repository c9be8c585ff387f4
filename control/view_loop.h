// The view loop: one view per pass, from the mode change to the key after the
// picture, until End.
#pragma once

// Derives the geometry of the next view from view_state: the current point is
// copied from the view parameters; step = range / width and aspect =
// width * 0.8 / height, each formed in double or wider and rounded once to float;
// centre_row = height / 2 and centre_col = width / 2.
void derive_view_geometry();

// Draws views until End is pressed at the wait after a picture: mode change (or
// Hercules initialisation), palette steps, geometry, render_view, then a key. An
// arrow key runs the cross-hair selection and the new view is drawn at once;
// any other extended key but End draws the same view again. Returns after End,
// with the display still in the view's mode.
void run_view_loop();
