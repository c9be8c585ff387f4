#include "poster/film_video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/new_file.h"
#include "poster/film_frames.h"

extern char** environ;

namespace {

// ffmpeg's answer for the frames in its working directory, written to standard output.
std::vector<std::string> ffmpeg_arguments(int frame_count) {
  return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-framerate", "25", "-start_number", "1",
          "-i", frame_name_pattern(frame_count), "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264",
          "-pix_fmt", "yuv420p",
          // standard output is not seekable to ffmpeg: the index goes first, the frames in fragments
          "-movflags", "frag_keyframe+empty_moov", "-f", "mp4", "pipe:1"};
}

// Runs ffmpeg in the directory with standard output on `out_fd`; 0 when it
// made the video, else an errno (ENOENT: no ffmpeg) with `reason` set.
int run_ffmpeg(int dir_fd, int out_fd, int frame_count, std::string& reason) {
  std::vector<std::string> arguments = ffmpeg_arguments(frame_count);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addfchdir_np(&actions, dir_fd);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    reason = std::strerror(spawned);
    return spawned;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      reason = std::strerror(errno);
      return errno;
    }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  // posix_spawnp reports a program it could not run as the child's status 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    reason = "not found";
    return ENOENT;
  }
  reason = WIFSIGNALED(status) ? "ffmpeg ended by signal " + std::to_string(WTERMSIG(status))
                               : "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status));
  return EIO;
}

}  // namespace

VideoOutcome encode_film(int dir_fd, int frame_count) {
  VideoOutcome outcome;
  int ffmpeg_error = 0;
  NewFile file(dir_fd, [&](int fd) {
    ffmpeg_error = run_ffmpeg(dir_fd, fd, frame_count, outcome.reason);
    return ffmpeg_error;
  });
  if (ffmpeg_error == ENOENT) {
    outcome.kind = VideoOutcome::no_ffmpeg;
    return outcome;
  }
  if (ffmpeg_error != 0) return outcome;
  if (file.error() != 0) {
    outcome.reason = std::strerror(file.error());
    return outcome;
  }
  const int error = file.take_name(film_video_name);
  if (error == EEXIST) {
    outcome.kind = VideoOutcome::exists;
    return outcome;
  }
  if (error != 0) {
    outcome.reason = std::strerror(error);
    return outcome;
  }
  outcome.kind = VideoOutcome::made;
  return outcome;
}
