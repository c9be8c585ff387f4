// What the PC's monitor shows, read-only: the video adapter, the Hercules
// adapter and the text screen, which of them is on the screen now, and the
// colour of the monitor's phosphor for Hercules dots. The presentations and the
// screen print see the PC only through this.
#pragma once

#include "pc/console.h"
#include "pc/hercules_adapter.h"
#include "pc/phosphor.h"
#include "pc/rgb.h"
#include "pc/video_adapter.h"

// The text screen, the video adapter's graphics mode, or the Hercules adapter's
// decoded frame.
enum class Shown { text, graphics, hercules };

class Monitor {
 public:
  Monitor(const VideoAdapter& video, const HerculesAdapter& hercules, const Console& console,
          Rgb phosphor = white_phosphor)
      : video_(video), hercules_(hercules), console_(console), phosphor_(phosphor) {}

  Shown shown() const {
    if (hercules_.showing_graphics()) return Shown::hercules;
    if (video_.in_graphics()) return Shown::graphics;
    return Shown::text;
  }
  const VideoAdapter& video() const { return video_; }
  const HerculesAdapter& hercules() const { return hercules_; }
  const Console& console() const { return console_; }
  // The colour a lit Hercules dot shows in (see pc/phosphor.h).
  Rgb phosphor() const { return phosphor_; }

 private:
  const VideoAdapter& video_;
  const HerculesAdapter& hercules_;
  const Console& console_;
  Rgb phosphor_;
};
