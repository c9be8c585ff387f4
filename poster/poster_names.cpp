#include "poster/poster_names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr std::string_view name_start = "poster-", name_end = ".png";
constexpr size_t least_digits = 3, most_digits = 18;  // 18 digits always fit in int64_t
}  // namespace

std::string poster_name(int64_t number) {
  char name[48];
  std::snprintf(name, sizeof name, "poster-%03lld.png", static_cast<long long>(number));
  return name;
}

int64_t poster_number(std::string_view name) {
  if (!name.starts_with(name_start) || !name.ends_with(name_end)) return 0;
  const std::string_view digits = name.substr(name_start.size(), name.size() - name_start.size() - name_end.size());
  if (digits.size() < least_digits || digits.size() > most_digits) return 0;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

int64_t highest_poster_in(int dir_fd) {
  const int fd = dup(dir_fd);
  if (fd < 0) return 0;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return 0;
  }
  int64_t highest = 0;
  while (const dirent* entry = readdir(dir)) highest = std::max(highest, poster_number(entry->d_name));
  closedir(dir);
  return highest;
}
