/*
 * Turns a command line and a print into one poster or a numbered series of film frames. The
 * print's text is parsed first and decides whether this build may draw it or must hand over to the
 * tool of the other rule. Both drawing paths prepare a view, give draw_poster an open directory
 * with a function that supplies file names, and turn the outcome into an exit status through
 * report_drawing. The film path repeats this for each frame and then makes the video once the
 * frames of the whole film are there.
 */
#include "poster/poster_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "control/view_description.h"
#include "poster/draw_poster.h"
#include "poster/film_frames.h"
#include "poster/film_video.h"
#include "poster/poster_names.h"
#include "poster/poster_options.h"
#include "poster/poster_rows.h"
#include "poster/printed_view.h"

#ifndef CPLANE_VERSION
#define CPLANE_VERSION "unknown"
#endif

namespace {

constexpr int status_bad_input = 2, status_program_ended = 3, status_no_video = 1, status_stopped = -1;

const char* tool_name_of(const std::string& program) {
  return program == "cplane-sw" ? "cplane-poster-sw" : "cplane-poster";
}

// Hands the status back so that a caller can report and return in one statement; the status has no
// effect on what is printed.
int say(const std::string& line, int status) {
  const std::string text = std::string(poster_tool_name()) + ": " + line + "\n";
  std::fputs(text.c_str(), stderr);
  return status;
}

// Owns a directory descriptor for the length of a scope, so that the early returns of make_poster
// need no close of their own. Members are initialised in the order of declaration: fd_ must stay
// before error_, which tests fd_ and takes errno straight after open.
class OpenDirectory {
 public:
  explicit OpenDirectory(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}
  ~OpenDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  int fd() const { return fd_; }
  int error() const { return error_; }

 private:
  int fd_, error_;
};

std::string joined(const std::string& dir, const std::string& name) {
  return dir == "." ? name : (std::filesystem::path(dir) / name).string();
}

// The print tells which rule drew it; the other rule's tool, beside this one, draws it.
int run_other_rule(const std::string& program, char** argv) {
  std::error_code error;
  // The sibling tool is looked for beside the running executable itself, not through PATH or the
  // current directory.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string other = (self.parent_path() / tool_name_of(program)).string();
  if (!error) {
    argv[0] = const_cast<char*>(other.c_str());
    // On success execv does not return and the other tool starts afresh with the same arguments.
    // Reaching the line after it means that the link could not be read or that execv failed and
    // left its reason in errno.
    execv(other.c_str(), argv);
  }
  return say("the print was drawn by " + program + ", and its poster tool " + other + " cannot be run: " +
                 (error ? error.message() : std::strerror(errno)),
             status_bad_input);
}

// What a drawing came to, as a status and a line for the user.
int report_drawing(const DrawOutcome& outcome, const std::string& dir, const char* what) {
  // A written drawing is passed over in silence, because the poster and the film each print their
  // own closing line.
  switch (outcome.kind) {
    case DrawOutcome::written:
      return 0;
    case DrawOutcome::stopped:
      say(std::string("stopped; the ") + what + " was not written", 0);
      return status_stopped;
    case DrawOutcome::program_ended:
      return say("the view cannot be drawn at this size: at row " + std::to_string(outcome.row) +
                     " the program ends with \"" + outcome.reason + "\"",
                 status_program_ended);
    case DrawOutcome::failed:
      break;
  }
  return say("cannot write " + joined(dir, outcome.name) + ": " + outcome.reason, status_bad_input);
}

int make_poster(const PosterOptions& options, const PrintedView& printed, const std::atomic<int>& stop) {
  std::string dir = ".", name;
  if (!options.out.empty()) {
    const std::filesystem::path out(options.out);
    // A path ending in a slash, such as "prints/", has an empty file name, and "." and ".." name
    // folders; none of them can name the poster.
    if (out.filename().empty() || out.filename() == "." || out.filename() == "..")
      return say("cannot write " + options.out + ": not a file name", status_bad_input);
    name = out.filename().string();
    // "prints/a.png" splits into the folder "prints" and the name "a.png"; a bare "a.png" keeps
    // the folder ".".
    if (out.has_parent_path()) dir = out.parent_path().string();
  }
  const OpenDirectory directory(dir);
  if (directory.fd() < 0)
    return say("cannot write " + joined(dir, name.empty() ? poster_name(1) : name) + ": " +
                   std::strerror(directory.error()),
               status_bad_input);
  std::string error;
  const auto view = prepare_poster_view(printed, options.width, options.height, poster_default_scale, error);
  if (!view) return say(error, status_bad_input);
  DrawTarget target{directory.fd(), {}};
  const int64_t first = name.empty() ? highest_poster_in(directory.fd()) + 1 : 0;
  // A name the user chose is offered once, and later attempts get an empty string. Without one the
  // number rises with the attempt: if the highest poster is 7, attempts 0 and 1 offer numbers 8
  // and 9. The function holds references to name and first, so it must not outlive this call.
  target.name = [&](int attempt) {
    if (!name.empty()) return attempt == 0 ? name : std::string();
    return poster_name(first + attempt);
  };
  ProgressBar bar(isatty(STDERR_FILENO) == 1);
  bar.start(name.empty() ? poster_name(first) : name);
  const DrawOutcome outcome = draw_poster(*view, target, poster_threads(), stop, bar);
  if (outcome.kind != DrawOutcome::written) return report_drawing(outcome, dir, "poster");
  return say("poster written to " + joined(dir, outcome.name), 0);
}

// The film's folder: a new one for a whole film; for a slice, one that other
// slices may have made already.
int open_film_folder(const PosterOptions& options, bool whole, int& fd) {
  // An existing folder is accepted only for a slice. The test relies on mkdir failing with EEXIST
  // rather than on a look beforehand, so two runs cannot both believe they made the folder.
  if (mkdir(options.out.c_str(), 0777) != 0 && (whole || errno != EEXIST)) {
    if (errno == EEXIST) return say(options.out + " exists: a film goes into a new folder", status_bad_input);
    return say("cannot make the folder " + options.out + ": " + std::strerror(errno), status_bad_input);
  }
  // EEXIST does not say what the existing entry is, so open insists on a directory and refuses a
  // symbolic link as the last part of the path. The caller owns fd after a return of 0 and must
  // close it.
  fd = open(options.out.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return say("cannot write into " + options.out + ": " + std::strerror(errno), status_bad_input);
  return 0;
}

// Stops at the first number without a regular file. A symbolic link does not count, since the
// entry itself is examined and not what it points to.
bool every_frame_present(int dir_fd, int count) {
  for (int number = 1; number <= count; ++number) {
    struct stat entry {};
    if (fstatat(dir_fd, frame_name(number, count).c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(entry.st_mode))
      return false;
  }
  return true;
}

// A missing ffmpeg or an existing video still gives status 0, because the frames are in place;
// only a failed encoding gives 1.
int make_video(int dir_fd, const PosterOptions& options) {
  const VideoOutcome video = encode_film(dir_fd, options.film_frames);
  const std::string path = joined(options.out, film_video_name);
  switch (video.kind) {
    case VideoOutcome::made:
      return say("film written to " + path, 0);
    case VideoOutcome::no_ffmpeg:
      return say("ffmpeg is not installed: the frames are in " + options.out + ", without a video", 0);
    case VideoOutcome::exists:
      return say(path + " exists already; it is left as it is", 0);
    case VideoOutcome::failed:
      break;
  }
  return say("cannot make " + path + " from the frames: " + video.reason, status_no_video);
}

int make_film(const PosterOptions& options, const PrintedView& printed, const std::atomic<int>& stop) {
  // The negated comparison also catches a range that is not a number, which a plain range <= 0
  // would let through; isfinite then catches infinity.
  if (!(printed.range > 0.0f) || !std::isfinite(printed.range))
    return say("a film needs a positive range; the print's is " + real_text(printed.range), status_bad_input);
  const int count = options.film_frames;
  const int first = options.first_frame > 0 ? options.first_frame : 1;
  const int last = options.last_frame > 0 ? options.last_frame : count;
  int dir_fd = -1;
  // Whether the film is whole is judged by the numbers: --frames 1-100 of a film of 100 needs a
  // new folder, just as leaving the option out does.
  if (const int status = open_film_folder(options, first == 1 && last == count, dir_fd); status != 0) return status;
  const bool julia = printed.plane == plane_julia;
  const FrameView start = whole_plane(printed.plane);
  // The film closes in on the point that varies over the picture: z in the Julia plane, c
  // otherwise. The other pair stays as printed in each frame.
  const FrameView target{julia ? printed.zr : printed.cr, julia ? printed.zi : printed.ci, printed.range};
  ProgressBar bar(isatty(STDERR_FILENO) == 1);
  int status = 0;
  for (int number = first; number <= last && status == 0; ++number) {
    // Frames are numbered from 1 but positions from 0, so frame 1 asks for position 0. Nothing is
    // carried over from the frame before, which lets separate runs draw separate slices of one
    // film.
    const FrameView frame = film_frame(start, target, number - 1, count);
    PrintedView view = printed;
    (julia ? view.zr : view.cr) = frame.hc;
    (julia ? view.zi : view.ci) = frame.vc;
    view.range = frame.range;
    std::string error;
    // The view belongs to the loop body and is destroyed before the next pass prepares another, as
    // only one may live at a time. Moving it out of the loop would break that rule.
    const auto poster = prepare_poster_view(view, options.width, options.height, film_default_scale, error);
    if (!poster) {
      status = say(error, status_bad_input);
      break;
    }
    const std::string name = frame_name(number, count);
    const DrawTarget target{dir_fd, [&](int attempt) { return attempt == 0 ? name : std::string(); }};
    bar.start("frame " + std::to_string(number) + " of " + std::to_string(count));
    status = report_drawing(draw_poster(*poster, target, poster_threads(), stop, bar), options.out, "frame");
  }
  if (status == 0) {
    say("frames " + std::to_string(first) + " to " + std::to_string(last) + " written to " + options.out, 0);
    // The check covers 1 to count, not just this slice. If one run draws 1-50 of 100 and a later
    // one 51-100, the first finds frames missing and makes no video, and the second makes it.
    if (every_frame_present(dir_fd, count)) status = make_video(dir_fd, options);
  }
  // Failures inside the loop set status and fall through to here instead of returning, so the
  // descriptor is closed on those paths too.
  close(dir_fd);
  return status;
}

}  // namespace

const char* poster_tool_name() { return tool_name_of(program_of_build()); }

int run_poster_tool(int argc, char** argv, const std::atomic<int>& stop) {
  PosterOptions options;
  std::string error;
  if (!parse_poster_options(argc, argv, options, error)) {
    return say(error + " (" + poster_tool_name() + " --help shows the usage)", status_bad_input);
  }
  if (options.help) {
    std::fputs(poster_usage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", poster_tool_name(), CPLANE_VERSION);
    return 0;
  }
  PngTextPairs text;
  if (!read_png_text(options.print, text, error)) return say(error, status_bad_input);
  const std::string* fields = text_value(text, "cplane view");
  if (fields == nullptr)
    return say(options.print + " carries no view: it has no \"cplane view\" text, as a print of a picture has",
               status_bad_input);
  PrintedView printed;
  if (!parse_view_fields(*fields, printed, error)) return say(options.print + ": " + error, status_bad_input);
  // The handover comes before any folder or file is made, so the other tool finds the output place
  // untouched.
  if (printed.program != program_of_build()) return run_other_rule(printed.program, argv);
  return options.film_frames > 0 ? make_film(options, printed, stop) : make_poster(options, printed, stop);
}
