/*
 * Draws the poster by pull: inside NewFile's callback the PNG writer asks fill_row for each row
 * and passes its bytes to write. The lambdas share outcome, write_error and stop by reference, so
 * the reason for an abort is read from them afterwards. The file gets a name only once these
 * checks have passed.
 */
#include "poster/draw_poster.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "pc/new_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "pc/write_all.h"
#include "poster/poster_rows.h"

namespace {
constexpr auto poll_interval = std::chrono::milliseconds(200);
constexpr int name_attempts = 1000;  // names taken meanwhile before giving up
}  // namespace

DrawOutcome draw_poster(const PosterView& view, const DrawTarget& target, int threads,
                        const std::atomic<int>& stop, ProgressBar& bar) {
  DrawOutcome outcome;
  const ViewTask& task = view.task;
  std::vector<uint8_t> own_bands(static_cast<size_t>(task.width));
  PosterRows rows(task, threads);

  PngRowStream stream;
  stream.width = task.width;
  stream.height = task.height;
  stream.palette = view.colours.palette;
  stream.colours = view.colours.colours;
  stream.text = &view.text;
  stream.fill_row = [&](int y, uint8_t* pixels) {
    PosterRows::Row row{};
    while (!rows.wait_for(y, poll_interval, row)) {
      if (stop.load() != 0) return false;
      bar.show(y, task.height);
    }
    if (stop.load() != 0) return false;
    const uint8_t* bands = row.bands;
    // Columns from engine_columns on are computed here: with width 100 and engine_columns 96,
    // bands 0 to 95 are copied and the point-by-point call starts at 96.
    if (row.engine_columns < task.width) {
      std::copy_n(row.bands, row.engine_columns, own_bands.data());
      try {
        compute_points_one_by_one(task, y, row.engine_columns, own_bands.data());
      } catch (const ProgramExit& ending) {
        outcome.kind = DrawOutcome::program_ended;
        outcome.reason = ending.message;
        outcome.row = y;
        return false;
      }
      bands = own_bands.data();
    }
    for (int x = 0; x < task.width; ++x) pixels[x] = view.colours.index_of_band[bands[x]];
    // Comes after the last read of row.bands, which belongs to rows.
    rows.release(y);
    bar.show(y + 1, task.height);
    return true;
  };

  int write_error = 0;
  std::string png_error;
  NewFile file(target.dir_fd, [&](int fd) {
    stream.write = [&](const char* bytes, size_t length) {
      write_error = write_all(fd, bytes, length);
      return write_error == 0;
    };
    if (stream_indexed_png(stream, png_error)) return 0;
    // ECANCELED stands for an abort that was no write error: a stop, an ended program or a PNG
    // failure. The first two return below before the code is looked at.
    return write_error != 0 ? write_error : ECANCELED;
  });
  bar.clear();
  if (outcome.kind == DrawOutcome::program_ended) return outcome;
  if (stop.load() != 0) {
    outcome.kind = DrawOutcome::stopped;
    return outcome;
  }
  outcome.name = target.name(0);
  int error = file.error();
  if (error == ECANCELED && write_error == 0) {
    outcome.reason = png_error;
    return outcome;
  }
  if (error == 0) {
    error = file.take_name(outcome.name);
    // Only EEXIST moves on to another name. Attempt 0 was made above, so at most 1000 names are
    // tried, and an empty name keeps the last one for the report.
    for (int attempt = 1; error == EEXIST && attempt < name_attempts; ++attempt) {
      const std::string next = target.name(attempt);
      if (next.empty()) break;
      outcome.name = next;
      error = file.take_name(outcome.name);
    }
  }
  if (error != 0) {
    outcome.reason = error == EEXIST ? "a file of that name exists" : std::strerror(error);
    return outcome;
  }
  outcome.kind = DrawOutcome::written;
  return outcome;
}
