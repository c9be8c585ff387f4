// Names numbered as a prefix, at least three digits and an ending
// (screen-001.png, poster-1000.png): the number a name carries, and the
// highest such number among the names in a directory.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

// The number of `name` when it is `prefix`, 3 to 18 digits (18 always fit in
// int64_t) and one of `endings`; 0 for any other name.
int64_t number_in_name(std::string_view name, std::string_view prefix, std::initializer_list<std::string_view> endings);

// The highest `number_of` the directory's names give; 0 if none or unreadable.
// The directory is read through its own descriptor; `dir_fd` stays open.
int64_t highest_number_in(int dir_fd, const std::function<int64_t(std::string_view)>& number_of);
