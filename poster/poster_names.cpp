/*
 * Converts between numbers and poster names: 7 gives poster-007.png and 1234 gives
 * poster-1234.png. The directory scan uses poster_number to pick out the names that count.
 */
#include "poster/poster_names.h"

#include <cstdio>

#include "pc/numbered_names.h"

namespace {
constexpr std::string_view name_start = "poster-", name_end = ".png";
}  // namespace

std::string poster_name(int64_t number) {
  char name[48];
  std::snprintf(name, sizeof name, "poster-%03lld.png", static_cast<long long>(number));
  return name;
}

int64_t poster_number(std::string_view name) { return number_in_name(name, name_start, {name_end}); }

int64_t highest_poster_in(int dir_fd) { return highest_number_in(dir_fd, poster_number); }
