#include "pc/window/window_entry.h"

#include "pc/user_message.h"
#include "pc/window/window_presentation.h"

extern "C" __attribute__((visibility("default"))) Presentation* cplane_open_window(
    unsigned interface_version, const char* program_name, const WindowSettings* settings) {
  if (interface_version != window_interface_version) return nullptr;
  // The module holds a copy of the PC's parts of its own, the program's name among them.
  set_program_name(program_name ? program_name : "");
  return make_window_presentation(settings ? *settings : WindowSettings{}).release();
}
