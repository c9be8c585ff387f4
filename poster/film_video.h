// The video of a film's frames: Debian's ffmpeg, found on the PATH and run
// with an argument vector (no shell), encodes the numbered frames in the film's
// folder into film.mp4 there (H.264, 25 frames a second, sides padded to even
// numbers). The video is written to a hidden temporary file and named only
// when whole and only while no entry has the name, as every file here.
#pragma once

#include <string>

struct VideoOutcome {
  enum Kind { made, no_ffmpeg, exists, failed } kind = failed;
  std::string reason;
};

VideoOutcome encode_film(int dir_fd, int frame_count);

inline constexpr const char* film_video_name = "film.mp4";
