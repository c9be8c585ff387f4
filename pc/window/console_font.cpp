#include "pc/window/console_font.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "pc/presentation.h"
#include "pc/text_file.h"
#include "pc/user_message.h"

namespace {

constexpr const char* font_paths[] = {
    "/usr/share/consolefonts/Uni2-VGA16.psf.gz",   // console-setup-linux: the VGA glyphs, box drawing
    "/usr/share/consolefonts/Lat15-VGA16.psf.gz",  // console-setup-linux: the VGA glyphs, Latin
    "/usr/share/consolefonts/Uni1-VGA16.psf.gz",
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",  // kbd
    "/usr/share/kbd/consolefonts/default8x16.psf.gz",
    "/usr/share/consolefonts/Lat2-VGA16.psf.gz",
};

// The font CPLANE_FONT names, opened as the platform opens a named file, so
// that a FIFO or a device is refused at once instead of waited for; the file
// read is the one that was checked.
BitmapFont load_chosen_font(const std::string& name) {
  std::string reason;
  const int fd = open_regular_file(name, reason);
  if (fd >= 0) {
    try {
      return BitmapFont::load(fd, "");  // the message names the file once, after CPLANE_FONT=
    } catch (const std::runtime_error& error) {
      reason = error.what();
    }
  }
  throw UnusableSetting("CPLANE_FONT=" + shown_in_message(name) + ": " + shown_in_message(reason) +
                        "; expected a PSF console font file (.psf or .psf.gz)");
}

}  // namespace

std::span<const char* const> console_font_paths() { return font_paths; }

BitmapFont load_console_font(const std::string& chosen_file) {
  if (!chosen_file.empty()) return load_chosen_font(chosen_file);
  for (const char* path : font_paths) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    try {
      return BitmapFont::load(path);
    } catch (const std::runtime_error&) {
      continue;  // a damaged font: try the next
    }
  }
  throw std::runtime_error(
      "no 8x16 console font found for the window (install Debian's console-setup-linux, "
      "or set CPLANE_FONT to a PSF font file)");
}
