/*
 * Checks the interface version before opening anything, then releases the new presentation to the
 * caller.
 */
#include "pc/window/window_entry.h"

#include "pc/window/window_presentation.h"

extern "C" __attribute__((visibility("default"))) Presentation* cplane_open_window(unsigned interface_version) {
  if (interface_version != window_interface_version) return nullptr;
  return make_window_presentation().release();
}
