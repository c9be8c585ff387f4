/*
 * Reads numbers out of file names and finds the highest in a directory. Zero doubles as "no
 * match", so a name numbered 000 looks the same as a foreign one.
 */
#include "pc/numbered_names.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>

namespace {
constexpr size_t least_digits = 3, most_digits = 18;
}  // namespace

int64_t number_in_name(std::string_view name, std::string_view prefix, std::initializer_list<std::string_view> endings) {
  if (!name.starts_with(prefix)) return 0;
  const auto ending = std::find_if(endings.begin(), endings.end(), [&](std::string_view e) { return name.ends_with(e); });
  // Prefix and ending must not overlap: with "ab" and "bc", the name "abc" has 3 characters, under
  // the 4 needed, and the subtraction below would wrap.
  if (ending == endings.end() || name.size() < prefix.size() + ending->size()) return 0;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - ending->size());
  if (digits.size() < least_digits || digits.size() > most_digits) return 0;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

int64_t highest_number_in(int dir_fd, const std::function<int64_t(std::string_view)>& number_of) {
  // closedir closes the descriptor it was given, so the caller's must be duplicated.
  const int fd = dup(dir_fd);
  if (fd < 0) return 0;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return 0;
  }
  int64_t highest = 0;
  while (const dirent* entry = readdir(dir)) highest = std::max(highest, number_of(entry->d_name));
  closedir(dir);
  return highest;
}
